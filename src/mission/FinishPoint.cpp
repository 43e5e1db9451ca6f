/*
 * Filters trigger events down to the player's bus and passes them to ZoneRing, whose fill decides
 * when the run ends.
 */
#include "mission/FinishPoint.h"

#include "core/GamePlayController.h"
#include "mission/ZoneRing.h"
#include "platform/physics/Collider.h"

void FinishPoint::OnTriggerEnter(Collider& other) {
  if (!ZoneRing::IsPlayerBody(other)) return;
  ZoneRing::Enter();
}

void FinishPoint::OnTriggerExit(Collider& other) {
  if (!ZoneRing::IsPlayerBody(other)) return;
  ZoneRing::Exit();
}

void FinishPoint::OnTriggerStay(Collider& other) {
  if (!ZoneRing::IsPlayerBody(other) || completed_) return;
  if (ZoneRing::Advance() < 1.0f) return;
  // Set before anything else happens, so later stay notifications return at the top and
  // LevelComplete is called once.
  completed_ = true;
  ZoneRing::Hide();
  ZoneRing::StopSound();
  ZoneRing::FreezeBus(true);
  if (GamePlayController* run = GamePlayController::instance.Get()) run->LevelComplete();
}
