// The game in a window: one GameSession driven by real frame times (or fixed 1/60 s frames
// for a screenshot), drawn with the world and UI renderers, fed by the window's devices, with
// sound through OpenAL once the window is open.
#pragma once

#include <iosfwd>

struct CommandLine;

class DesktopGame {
 public:
  // Plays the game as the command line asks. Run lines go to `out`, errors to `err` as one
  // line. Returns the exit code: 0 done, 1 run-time failure (no window, no OpenGL 3.3, a
  // screenshot that cannot be written), 2 usage error.
  static int Run(const CommandLine& cl, std::ostream& out, std::ostream& err);
};
