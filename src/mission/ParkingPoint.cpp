#include "mission/ParkingPoint.h"

#include "game/PrefKeys.h"
#include "mission/BusStopScript.h"
#include "mission/ZoneRing.h"
#include "platform/PreferenceStore.h"
#include "platform/physics/Collider.h"

void ParkingPoint::OnBusStay(Collider& bus) {
  BusStopScript* stop = BusStopScript::OfParent(GetGameObject());
  // Two passes a notification; a full ring completes in the first, and again on every
  // notification while the bus stays.
  if (ZoneRing::Advance() >= 1.0f) {
    ZoneRing::Hide();
    if (stop) {
      stop->playercar = bus.GetGameObject();
      PreferenceStore::SetInt(PrefKeys::BusStopKey(stop->busStopIndex), 1);
      stop->SendPassengers();
    }
    ZoneRing::StopSound();
    return;
  }
  if (ZoneRing::Advance() >= 1.0f) {
    ZoneRing::Hide();
    if (stop) stop->playercar = stop->StandingPoint;
  }
}
