// The window's front end for the main loop: the desktop window of render/ behind the FrontEnd
// interface. Only the game's executable links it, so the tests and the headless runner never
// need a window.
#pragma once

#include <memory>
#include <string>

#include "app/FrontEnd.h"

class DesktopFrontEnd;
class Engine;
struct CommandLine;

class WindowFrontEnd : public FrontEnd {
 public:
  // Opens the window as the command line asks (--screenshot, --quality). Null with `error`
  // set to one line when no window can be opened.
  static std::unique_ptr<FrontEnd> Open(Engine& engine, const CommandLine& cl, std::string& error);
  ~WindowFrontEnd() override;

  bool PollInput() override;
  float FrameSeconds() override;
  void Draw() override;
  bool Press(const std::string& name) override;
  bool WriteScreenshot(const std::filesystem::path& file, std::string& error, int& width, int& height) override;
  void Present() override;

 private:
  explicit WindowFrontEnd(std::unique_ptr<DesktopFrontEnd> window);
  std::unique_ptr<DesktopFrontEnd> window_;
};
