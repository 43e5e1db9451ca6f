#include "mission/ShowDoorButtonTrigger.h"

void ShowDoorButtonTrigger::OnTriggerEnter(Collider& other) {
  (void)other;
  if (GameObject* b = DoorButton.Get()) b->SetActive(true);
}

void ShowDoorButtonTrigger::OnTriggerExit(Collider& other) {
  (void)other;
  if (GameObject* b = DoorButton.Get()) b->SetActive(false);
}
