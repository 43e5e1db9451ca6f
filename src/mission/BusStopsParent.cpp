/*
 * Recounts the mission each frame from the state of the scene and keeps no tally of its own: a
 * hidden passenger counts as boarded. One pass over the stops sums the passengers and picks the
 * first stop with someone still outside. When none is left, the stop index equals the stop count
 * and the target becomes the finish. The minimap reads the result from MissionStatus.
 */
#include "mission/BusStopsParent.h"

#include "core/LevelHandler.h"
#include "game/MissionStatus.h"
#include "mission/AgentScript.h"
#include "mission/BusStopScript.h"
#include "platform/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

void BusStopsParent::Update() {
  MissionStatus& status = MissionStatus::Edit();
  if (status.mission < 0) return;  // no mission run has begun
  status.stops = static_cast<int>(AllBusStops.size());
  status.stop = status.stops;
  status.boarded = 0;
  status.expected = 0;
  status.waiting = 0;
  status.called = false;
  status.hasTarget = false;
  for (int i = 0; i < status.stops; ++i) {
    GameObject* stopObject = AllBusStops[static_cast<size_t>(i)].Get();
    const BusStopScript* stop = stopObject ? stopObject->GetComponent<BusStopScript>() : nullptr;
    // A missing stop still counts in `stops`, but adds no passengers and can't be picked.
    if (!stop) continue;
    // A passenger who has boarded is hidden: inside the bus.
    int passengers = 0, inside = 0;
    bool walking = false;  // a passenger sent to the bus and not yet in
    for (const Handle<GameObject>& girl : stop->Girls) {
      if (!girl) continue;
      ++passengers;
      if (!girl->ActiveSelf()) {
        ++inside;
      } else if (const AgentScript* script = girl->GetComponent<AgentScript>(); script && script->IsEnabled()) {
        walking = true;
      }
    }
    status.expected += passengers;
    status.boarded += inside;
    // The first unfinished stop wins, since `stop` then no longer equals `stops`. With three stops
    // of four and five aboard in order, i = 1 gives waiting = 3.
    if (status.stop == status.stops && inside < passengers) {
      status.stop = i;
      status.waiting = passengers - inside;
      status.called = walking;
      if (const GameObject* zone = stop->ParkingPoint.Get()) {
        status.hasTarget = true;
        status.target = zone->GetTransform().Position();
      }
    }
  }
  if (status.stop == status.stops) {
    if (LevelHandler* level = LevelHandler::instance.Get()) {
      if (const GameObject* finish = level->FinishPoint.Get()) {
        status.hasTarget = true;
        status.target = finish->GetTransform().Position();
      }
    }
  }
  // A kinematic bus means boarding; a missing bus or body reads as driving.
  if (status.IsRunning()) {
    const VehicleController* bus = status.bus.Get();
    const Rigidbody* body = bus ? bus->GetComponent<Rigidbody>() : nullptr;
    status.phase = body && body->IsKinematic() ? MissionStatus::Phase::Boarding : MissionStatus::Phase::Driving;
  }
}
