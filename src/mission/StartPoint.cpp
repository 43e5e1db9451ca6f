#include "mission/StartPoint.h"

#include "core/LevelHandler.h"
#include "mission/BusStopScript.h"
#include "mission/ZoneRing.h"
#include "platform/physics/Collider.h"

void StartPoint::OnBusLeft() { isComplete = false; }

void StartPoint::OnBusStay(Collider& bus) {
  if (isComplete) return;
  if (ZoneRing::Advance() < 1.0f) return;
  isComplete = true;
  BusStopScript* stop = BusStopScript::OfParent(GetGameObject());
  if (stop) {
    if (GameObject* chase = stop->ChaseCamera.Get()) chase->SetActive(false);
    if (GameObject* cut = stop->CutSceneCamera.Get()) cut->SetActive(true);
  }
  ZoneRing::Hide();
  // The zone is done: its fill sound stops (the zone is hidden with the bus inside, so it never
  // hears the bus leave).
  ZoneRing::StopSound();
  if (LevelHandler* level = LevelHandler::instance.Get()) level->GirlsInCar = true;
  if (stop) stop->playercar = bus.GetGameObject();
  ZoneRing::FreezeBus(true);
  if (stop) stop->SendPassengers();
}
