// The game playing itself: a driver that sits where the player sits. Through the menus it
// presses the buttons a player presses; in a mission it drives the bus with throttle, brake
// and steering only (the same physics as a player), following the mission's route along the
// streets, slowing for turns and for people ahead, stopping in each zone until its ring
// fills and waiting while passengers board. Wedged for good, it resets the bus as a player
// would (R) and drives on from the lane it is put on. It writes one line per event to `out`.
//
// Two pairs of hands: analogue (pedals and a wheel that take any position) or a keyboard's
// (KeyboardHands: each control -1, 0 or 1, changed at most every 0.15 s, acting 0.25 s after
// the driver decides; the driver looks that far ahead to make up for it).
#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/KeyboardHands.h"
#include "content/RoutePath.h"
#include "platform/Handle.h"
#include "platform/Signal.h"

class AICharacterControl;
class BusStopScript;
class TrafficManager;
class GameObject;
class VehicleController;

class Autopilot {
 public:
  enum class Hands { Analogue, Keyboard };

  // Plays until `missions` missions have been completed in this run.
  Autopilot(int missions, std::ostream& out, Hands hands = Hands::Analogue);
  ~Autopilot();
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // Looks at the game and gives this frame's inputs; call once before each engine tick.
  void Frame();

  bool Finished() const { return finished_; }
  bool Failed() const { return failed_; }
  int Completed() const { return completed_; }
  int Spent() const { return spent_; }
  // What went wrong, for a failed run.
  const std::string& Reason() const { return reason_; }

  // The run's last line: "autoplay: completed K of K missions in G game seconds (W wall
  // seconds)", or how far a failed or interrupted run got and why.
  std::string Summary(double gameSeconds, double wallSeconds) const;

  // Stuck: no progress for this many game seconds.
  static constexpr double kStuckSeconds = 120;

 private:
  enum class Phase { ToStop, AtStop, ToFinish, AtFinish, Done };

  void OnScene(const std::string& name);
  void Menus(const std::string& scene);
  void Drive();
  void Garage();
  bool StartMission();
  void Steer(VehicleController& bus, float targetSpeed);
  void Hold(VehicleController& bus, float goal);
  // Backs away from whatever the bus is pushing against (`pushing`: it stands with the pedal
  // down), and resets it when that got nowhere twice. True when it drove the bus this frame.
  bool Unwedge(VehicleController& bus, double now, bool pushing);
  float PeopleAhead(VehicleController& bus);
  // What the driver asks of the controls, through its hands.
  void Give(VehicleController& bus, const VehicleInput& wish);
  // The route from where the bus stands through the stops still to serve to the finish.
  bool Replan(VehicleController& bus);
  void FindCrossings();
  void Report();
  void Progress();
  void Fail(const std::string& why);
  bool Press(const char* name);

  int target_;
  std::ostream& out_;
  Hands hands_;
  KeyboardHands keys_;
  VehicleInput wish_;  // what the driver last asked for
  ListenerId sceneListener_ = 0;
  std::string scene_;
  double sceneSince_ = 0;    // game time the scene activated
  double lastPress_ = -10;   // menus press one button at a time

  // ---- the mission being driven ----
  bool inMission_ = false;
  int mission_ = -1;
  RoutePath route_;
  float along_ = 0;                 // metres along the route
  size_t stop_ = 0;                 // next stop of route_.StopDistances()
  size_t servedBefore_ = 0;         // stops served before route_ was planned
  Phase phase_ = Phase::ToStop;
  double phaseSince_ = 0;
  Handle<VehicleController> bus_;
  bool wasFrozen_ = false;
  int kills_ = 0;
  int boarded_ = 0;
  bool resultPressed_ = false;
  bool briefingClosed_ = false;  // the briefing's DRIVE has been pressed
  double briefingTried_ = -1;
  double lastProgress_ = 0;
  float bestAlong_ = 0;
  int completed_ = 0;
  int spent_ = 0;  // XP paid for buses in this run
  bool finished_ = false;
  bool failed_ = false;
  std::string reason_;
  double blockedSince_ = -1;  // game time it first stood still with the pedal down
  double reverseUntil_ = -1;  // backing away from whatever it ran into, until then
  float reverseSteer_ = 0;
  int backups_ = 0;           // times it backed away since it last made progress
  float wanted_ = 0;        // the speed it last aimed for, m/s
  float peopleLimit_ = 1e9f;  // the speed people ahead allowed, m/s
  std::vector<float> crossings_;  // route distances that lie on zebra crossings
  // The wandering pedestrians, found as the mission starts (a search of every object) and
  // again only when more walkers than were last counted are on foot; the dead and removed
  // are skipped.
  std::vector<Handle<AICharacterControl>> people_;
  bool peopleFound_ = false;
  int walkersCounted_ = 0;  // the navigation's registered agents, at most as many as then
  Handle<TrafficManager> traffic_;          // the streets' cars, when the traffic is on
  double crossingCarSince_ = -1;            // a car has stood on a crossing in the bus's way since
};
