// The autopilot at the wheel of a mission's bus: a driver (platform/vehicle/VehicleDriver.h)
// that follows the mission's route along the streets with throttle, brake and steering only
// (the same physics as a player), slowing for turns, crossings and people or cars ahead,
// stopping in each zone until its ring fills and waiting while passengers board. Wedged, it
// backs away; wedged for good, it resets the bus as a player would (R) and drives on from the
// lane it is put on. Its events go to the run's report.
//
// Two pairs of hands: analogue (pedals and a wheel that take any position) or a keyboard's
// (KeyboardHands: each control -1, 0 or 1, changed at most every 0.15 s, acting 0.25 s after
// the driver decides; the driver looks that far ahead to make up for it).
#pragma once

#include <string>
#include <vector>

#include "app/AutopilotTuning.h"
#include "app/KeyboardHands.h"
#include "content/RoutePath.h"
#include "platform/Handle.h"
#include "platform/vehicle/VehicleDriver.h"

class AICharacterControl;
class RunReport;
class TrafficManager;

class RouteDriver final : public VehicleDriver {
 public:
  enum class Hands { Analogue, Keyboard };

  // `report` outlives the driver's time at a wheel (the autopilot unseats it before it goes).
  RouteDriver(Hands hands, const AutopilotTuning& tuning, RunReport& report);

  // Plans mission `mission`'s route (its index in the city's missions) from its start through
  // its stops to its finish, and starts to drive it; the route's length in metres.
  float Begin(int mission);

  // The pedals and the wheel for the coming step, from where the bus stands on the route and
  // what the mission shows.
  VehicleInput Drive(const VehicleController& bus) override;

  // Driving to the finish or standing in it: the mission may complete.
  bool Finishing() const { return phase_ == Phase::ToFinish || phase_ == Phase::AtFinish; }
  // Something moved on (a passenger boarded): the report's stuck clock and the count of times
  // it backed away start again.
  void Progress();
  // Where it is and what it is doing, for the line of a stuck run (`bus` may be null).
  std::string Describe(const VehicleController* bus, int boarded) const;

 private:
  enum class Phase { ToStop, AtStop, ToFinish, AtFinish };

  VehicleInput Steer(const VehicleController& bus, float targetSpeed);
  VehicleInput Hold(const VehicleController& bus, float goal);
  // Backs away from whatever the bus is pushing against (`pushing`: it stands with the pedal
  // down), and resets it when that got nowhere often enough. True when it drove the bus
  // (into `in`) this step.
  bool Unwedge(const VehicleController& bus, double now, bool pushing, VehicleInput& in);
  float PeopleAhead(const VehicleController& bus);
  // What the driver asks of the controls, through its hands.
  VehicleInput Give(const VehicleInput& wish);
  // The route from where the bus stands through the stops still to serve to the finish.
  bool Replan(const VehicleController& bus);
  void FindCrossings();
  void FindPeople();
  RouteSettings Gentle() const;

  Hands hands_;
  AutopilotTuning tuning_;
  RunReport& report_;
  KeyboardHands keys_;
  VehicleInput wish_;   // what the driver last asked for
  VehicleInput given_;  // what its hands last gave

  bool driving_ = false;            // a route has been planned
  int mission_ = -1;
  RoutePath route_;
  float along_ = 0;                 // metres along the route
  float bestAlong_ = 0;
  size_t stop_ = 0;                 // next stop of route_.StopDistances()
  size_t servedBefore_ = 0;         // stops served before route_ was planned
  Phase phase_ = Phase::ToStop;
  double phaseSince_ = 0;
  bool wasFrozen_ = false;
  double blockedSince_ = -1;  // game time it first stood still with the pedal down
  double reverseUntil_ = -1;  // backing away from whatever it ran into, until then
  float reverseSteer_ = 0;
  int backups_ = 0;           // times it backed away since it last made progress
  float wanted_ = 0;          // the speed it last aimed for, m/s
  float peopleLimit_ = kNoLimit;  // the speed people ahead allowed, m/s
  std::vector<float> crossings_;  // route distances that lie on zebra crossings
  // The wandering pedestrians, found as the mission starts (a search of every object) and
  // again only when more walkers than were last counted are on foot; the dead and removed
  // are skipped.
  std::vector<Handle<AICharacterControl>> people_;
  bool peopleFound_ = false;
  int walkersCounted_ = 0;  // the navigation's registered agents, at most as many as then
  Handle<TrafficManager> traffic_;  // the streets' cars, when the traffic is on
  double crossingCarSince_ = -1;    // a car has stood on a crossing in the bus's way since

  static constexpr float kNoLimit = 1e9f;  // nobody ahead
};
