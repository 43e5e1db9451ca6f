// The game's one main loop, for the window and without one: the session's frames, the front
// end's input and drawing, the autopilot, the pressed buttons and the screenshot of a
// screenshot run, and the run's last line.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

class Engine;
class FrontEnd;
struct CommandLine;

class GameRunner {
 public:
  // Opens the window once the session runs; null with `error` set when it cannot.
  using OpenWindow = std::function<std::unique_ptr<FrontEnd>(Engine&, const CommandLine&, std::string& error)>;

  // Plays the game as the command line asks: in the window `openWindow` gives, else headless
  // at fixed 1/60 s frames. Run lines ("scene: NAME", the autopilot's events) go to `out`,
  // errors to `err` as one line. Returns the exit code: 0 done, 1 run-time failure (a failed or
  // stuck autoplay, no window, a screenshot not written, progress not saved), 2 usage error.
  static int Run(const CommandLine& cl, std::ostream& out, std::ostream& err, const OpenWindow& openWindow = {});
};
