/*
 * Chooses the camera's target again every frame, so entering or leaving the car needs no event.
 */
#include "mission/PlayerTracker.h"

void PlayerTracker::Update() {
  CameraTarget* target = camTarget.Get();
  WalkingCharacter* character = playerController.Get();
  if (!target || !character) return;
  target->target = character->IsInCar() ? character->Car() : &character->GetGameObject();
}
