// The autopilot's hands on the menus: it presses the buttons a player presses, one at a time
// and after a look at the screen. The main menu's consent and rating prompts and PLAY; in the
// garage it buys the next bus as soon as the balance covers it and chooses the newest it owns;
// on the mission map it pages to the newest unlocked mission (the map's own pages say where
// that is), picks it and plays; in a mission it closes the briefing once read and, after the
// result, goes back to the garage; an advert it closes.
#pragma once

#include <string>

#include "app/AutopilotTuning.h"

class RunReport;

class MenuPlayer {
 public:
  MenuPlayer(const AutopilotTuning& tuning, RunReport& report);

  // A new screen has opened: it is looked at before anything on it is pressed.
  void OnScene();
  // An advert covers the game (and holds its time): a player waits for its close button and
  // presses it, and nothing else. False when no advert shows.
  bool WatchAdvert();
  // The main menu, the garage or the mission map: at most one press.
  void Play(const std::string& scene);
  // In a mission: the briefing, read for a moment, is closed with DRIVE.
  void CloseBriefing();
  // The mission completed at game time `completedAt`: once its result has been read, back to
  // the garage to buy and choose the bus for the next one.
  void LeaveResult(double completedAt);

 private:
  bool Press(const char* name);
  void Garage();
  void MissionMap();

  AutopilotTuning tuning_;
  RunReport& report_;
  double sceneSince_ = 0;    // game time the scene activated
  double lastPress_ = -10;
  bool briefingClosed_ = false;  // the briefing's DRIVE has been pressed
  double briefingTried_ = -1;
};
