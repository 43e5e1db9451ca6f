/*
 * Counts bodies entering and leaving, and switches the button by that count.
 */
#include "mission/ShowDoorButtonTrigger.h"

#include "core/gameplayUImanager.h"

GameObject* ShowDoorButtonTrigger::Button() {
  if (!DoorButton) {
    // The shared button is looked up on first need and then kept.
    if (gameplayUImanager* ui = gameplayUImanager::instance.Get()) DoorButton = ui->DoorButton;
  }
  return DoorButton.Get();
}

void ShowDoorButtonTrigger::OnTriggerEnter(Collider& other) {
  (void)other;
  ++inside_;
  if (GameObject* b = Button()) b->SetActive(true);
}

void ShowDoorButtonTrigger::OnTriggerExit(Collider& other) {
  (void)other;
  // Stops at zero, so an unmatched exit cannot spoil later counts.
  inside_ = inside_ > 0 ? inside_ - 1 : 0;
  if (inside_ > 0) return;
  if (GameObject* b = Button()) b->SetActive(false);
}
