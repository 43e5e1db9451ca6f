// One run of the game, window or headless: the scenes registered, the data folder and saved
// progress opened, the random seed set, the engine made and the splash loaded. The headless
// runner and the desktop game each drive its frames.
#pragma once

#include <iosfwd>
#include <memory>

#include "app/CommandLine.h"

class Engine;
class PreferenceDatabase;

class GameSession {
 public:
  // Prepares a run. On failure returns null with `exitCode` set (1 run-time, 2 usage) and one
  // line written to `err`. Scene activations are written to `out` as "scene: NAME".
  static std::unique_ptr<GameSession> Open(const CommandLine& cl, std::ostream& out, std::ostream& err,
                                           int& exitCode);
  ~GameSession();

  // Ends the run: the engine goes (objects may still write as they go), then whatever saved
  // progress the disk refused during the run is written, waiting a few seconds for a lock
  // another process holds. Returns `exitCode`, or 1 with one line on `err` when progress could
  // not be saved. The engine is gone afterwards.
  int Close(int exitCode, std::ostream& err);

  // A window could open here: $DISPLAY or $WAYLAND_DISPLAY is set.
  static bool HasDisplay();

  Engine& GetEngine() { return *engine_; }
  const CommandLine& Options() const { return cl_; }
  // A stop signal arrived, the game asked to quit, or --seconds of game time have passed.
  bool ShouldStop() const;
  // Seconds of simulated time since the first frame.
  double Elapsed() const;

 private:
  GameSession() = default;
  CommandLine cl_;
  std::unique_ptr<PreferenceDatabase> prefs_;
  std::unique_ptr<Engine> engine_;
};
