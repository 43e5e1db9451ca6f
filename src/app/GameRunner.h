// Runs the game without a window: until a stop (signal, --seconds, quit), or the autoplay.
#pragma once

#include <iosfwd>

struct CommandLine;
class GameSession;

class GameRunner {
 public:
  // Plays the game as the command line asks. Run lines ("scene: NAME") go to `out`, errors
  // to `err` as one line. Returns the exit code: 0 done, 1 run-time failure, 2 usage error.
  static int Run(const CommandLine& cl, std::ostream& out, std::ostream& err);

  // A window could open here: $DISPLAY or $WAYLAND_DISPLAY is set.
  static bool HasDisplay();
  // The game playing itself (--autoplay) until `missions` missions are completed: 0, or 1
  // after a failed or stuck mission with one line saying what happened.
  static int Autoplay(GameSession& session, int missions, std::ostream& out, std::ostream& err);

  static constexpr float kFrameSeconds = 1.0f / 60.0f;  // fixed headless frame time
};
