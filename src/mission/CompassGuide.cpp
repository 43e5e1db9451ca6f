/*
 * Each LateUpdate takes the compass target from the beacon's own display rule, writing it only
 * when it changes.
 */
#include "mission/CompassGuide.h"

#include "game/MissionStatus.h"
#include "mission/TargetBeacon.h"
#include "platform/GameObject.h"
#include "platform/compass/Compass.h"
#include "platform/vehicle/VehicleController.h"

void CompassGuide::LateUpdate() {
  Compass* c = compass.Get();
  if (!c) return;
  TargetBeacon* b = beacon.Get();
  GameObject* next = b && TargetBeacon::ShowsFor(MissionStatus::Current()) ? &b->GetGameObject() : nullptr;
  if (c->target.Get() != next) c->target = next ? Handle<GameObject>(*next) : Handle<GameObject>();
  // Only an empty origin is filled, so one already set is kept; the test repeats until a bus
  // exists.
  if (!c->origin) {
    if (VehicleController* bus = MissionStatus::Current().bus.Get()) c->origin = bus->GetGameObject();
  }
}
