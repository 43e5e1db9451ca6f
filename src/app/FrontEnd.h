// What the main loop drives each frame besides the engine: a window, or nothing at all.
#pragma once

#include <filesystem>
#include <string>

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // ---- one frame, in this order ----
  // Takes the devices' input; false once the player closed the window.
  virtual bool PollInput() = 0;
  // How long the frame that comes lasts, seconds.
  virtual float FrameSeconds() = 0;
  // Shows what the engine's tick left.
  virtual void Draw() = 0;
  // Presses the shown button named `name`; true when it was pressed. (Screenshot runs.)
  virtual bool Press(const std::string& name) = 0;
  // Writes the frame just drawn to a PNG file and gives its size; false with `error` set.
  virtual bool WriteScreenshot(const std::filesystem::path& file, std::string& error, int& width, int& height) = 0;
  virtual void Present() = 0;
};
