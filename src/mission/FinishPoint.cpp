/*
 * Each stay callback advances the ring; completed_ is set before the ending calls, so later
 * callbacks do nothing.
 */
#include "mission/FinishPoint.h"

#include "core/GamePlayController.h"
#include "mission/ZoneRing.h"

void FinishPoint::OnBusStay(Collider&) {
  if (completed_) return;
  if (ZoneRing::Advance() < 1.0f) return;
  completed_ = true;
  ZoneRing::Hide();
  ZoneRing::StopSound();
  ZoneRing::FreezeBus(true);
  if (GamePlayController* run = GamePlayController::instance.Get()) run->LevelComplete();
}
