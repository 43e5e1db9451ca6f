// What a running mission shows of itself: read-only to the HUD, the minimap and the autopilot,
// kept up to date by the mission's own behaviours (the mission run and its bus stops). Outside
// a mission it reads as no mission.
#pragma once

#include "game/MissionRules.h"
#include "platform/Handle.h"
#include "platform/Math.h"

class VehicleController;

struct MissionStatus {
  enum class Phase {
    None,      // no mission runs
    Driving,   // on the way to the next stop or to the finish
    Boarding,  // frozen in a stop's zone while its passengers walk in
    Complete,  // the finish zone filled: reward paid
    Failed,    // too many people run over
  };

  Phase phase = Phase::None;
  int mission = -1;  // the mission's index [0, MissionRules::Last]; -1 outside a mission
  Handle<VehicleController> bus;  // the bus being driven, as the mission made it

  int stops = 0;     // bus stops of the mission
  int stop = 0;      // the stop to serve next [0, stops]; `stops` once every stop is done
  int boarded = 0;   // passengers in the bus, all stops together
  int expected = 0;  // passengers of every stop together
  int waiting = 0;   // passengers of stop `stop` still to board
  bool called = false;  // stop `stop`'s zone has filled: its passengers are walking to the bus
  int kills = 0;     // pedestrians run over [0, killLimit]
  int killLimit = MissionRules::FailKills;  // a run over this many fails

  // Game seconds since the mission began; paused time (time scale 0) does not count, and the
  // clock stops when the run completes or fails.
  float seconds = 0;

  bool hasTarget = false;  // a zone to drive to: the next stop's, then the finish
  Vector3 target;          // its centre, world metres

  // The mission is under way: the bus drives or boards (not over, not outside a mission).
  bool IsRunning() const { return phase == Phase::Driving || phase == Phase::Boarding; }

  // The status of the mission running now.
  static const MissionStatus& Current();
  // For the mission's behaviours alone: the status they keep up to date.
  static MissionStatus& Edit();
  // Back to no mission (a mission starts or its scene goes).
  static void Clear();
};
