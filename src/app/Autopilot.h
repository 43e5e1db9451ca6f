// The game playing itself: a player in the player's place. It is three parts, each in its own
// file: the menu player (MenuPlayer: the buttons of the menus, the garage, the mission map,
// the briefing and the result), the route driver (RouteDriver: in a mission it takes the bus's
// one driver seat from the player and drives the route) and the run report (RunReport: one
// line per event, the tally, the run's last line). This class starts each mission's drive,
// reports what the mission shows (kills, boarded passengers, the result) and stops a run that
// fails or makes no progress. Its numbers are an AutopilotTuning.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "app/AutopilotTuning.h"
#include "app/MenuPlayer.h"
#include "app/RouteDriver.h"
#include "app/RunReport.h"
#include "platform/Handle.h"
#include "platform/Signal.h"

class VehicleController;
class VehicleDriver;

class Autopilot {
 public:
  using Hands = RouteDriver::Hands;

  // Plays until `missions` missions have been completed in this run.
  Autopilot(int missions, std::ostream& out, Hands hands = Hands::Analogue, const AutopilotTuning& tuning = {});
  // Gives the bus it drives back to the driver it took it from.
  ~Autopilot();
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // Looks at the game and plays this frame's menus; call once before each engine tick (the
  // bus asks the route driver itself at each fixed step).
  void Frame();

  bool Finished() const { return report_.Finished(); }
  bool Failed() const { return report_.Failed(); }
  int Completed() const { return report_.CompletedCount(); }
  int Spent() const { return report_.Spent(); }
  // What went wrong, for a failed run.
  const std::string& Reason() const { return report_.Reason(); }
  // The route driver, for a look at who sits at the bus's wheel.
  const std::shared_ptr<RouteDriver>& Driver() const { return route_; }

  // The run's last line (RunReport::Summary).
  std::string Summary(double gameSeconds, double wallSeconds) const {
    return report_.Summary(gameSeconds, wallSeconds);
  }

 private:
  void OnScene(const std::string& name);
  void Mission();
  bool StartMission();
  // Seats the route driver on `bus`, keeping the driver it replaces; and gives that one back.
  void TakeWheel(VehicleController& bus);
  void GiveBackWheel();
  void Report();

  AutopilotTuning tuning_;
  RunReport report_;
  MenuPlayer menus_;
  std::shared_ptr<RouteDriver> route_;
  ListenerId sceneListener_ = 0;
  std::string scene_;

  // ---- the mission being played ----
  bool inMission_ = false;
  int mission_ = -1;
  Handle<VehicleController> bus_;
  std::shared_ptr<VehicleDriver> before_;  // who drove the bus before the autopilot took it
  int kills_ = 0;
  int boarded_ = 0;
  bool resultSeen_ = false;
  double completedAt_ = 0;
};
