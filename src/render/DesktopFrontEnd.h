// The game's window as a front end: it opens a window with OpenGL 3.3 and sound, feeds the
// window's devices to the engine's input and its UI, draws the world and the UI of each frame
// and shows it. What drives the frames (a player, the autopilot, a screenshot run) is not its
// business: the app's main loop calls it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Handle.h"
#include "platform/Signal.h"
#include "platform/Widget.h"

class Engine;
class GameWindow;
class OpenAlAudioBackend;
class PoseInterpolator;
class SdlInput;
class UiFocus;
class UiLayout;
class UiPointer;
class UiRenderer;
class WorldRenderer;
struct Vector2;

class DesktopFrontEnd {
 public:
  struct Options {
    // A screenshot run: fixed 1/60 s frames, no vsync, no sound, links kept to itself, the
    // pointer left out of the picture.
    bool screenshot = false;
  };

  // Opens the window on the running engine. Null with `error` set to one line when there is no
  // video device or the driver cannot give OpenGL 3.3 core.
  static std::unique_ptr<DesktopFrontEnd> Open(Engine& engine, const Options& options, std::string& error);
  ~DesktopFrontEnd();
  DesktopFrontEnd(const DesktopFrontEnd&) = delete;
  DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

  // ---- one frame, in this order ----
  // Takes the window's events: devices to the engine's input, pointer and keys to the UI, F11,
  // focus. False once the player closed the window.
  bool PollInput();
  // How long the frame that comes lasts: the time since the last one (at most 0.1 s, so a stall
  // is no leap in the game), or 1/60 s in a screenshot run.
  float FrameSeconds();
  // Draws the world and the UI as the engine's tick left them.
  void Draw();
  // Presses the button named `name` if the last frame showed it uncovered and it can be
  // pressed; true when it was pressed.
  bool Press(const std::string& name);
  // Writes the frame just drawn (before it is shown) to a PNG file; its size in pixels.
  bool WriteScreenshot(const std::filesystem::path& file, std::string& error, int& width, int& height);
  void Present();

 private:
  struct Frames;
  DesktopFrontEnd() = default;

  Engine* engine_ = nullptr;
  Options options_;
  std::unique_ptr<GameWindow> window_;
  std::unique_ptr<WorldRenderer> world_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<PoseInterpolator> poses_;
  std::unique_ptr<SdlInput> input_;
  std::unique_ptr<UiLayout> layout_;  // what the last frame showed: where this frame's clicks land
  std::unique_ptr<UiPointer> pointer_;
  std::unique_ptr<UiFocus> focus_;
  std::unique_ptr<Frames> frames_;
  OpenAlAudioBackend* sound_ = nullptr;  // owned by the audio system
  ListenerId sceneListener_ = 0;
  std::uint64_t last_ = 0;  // performance counter at the start of the frame
  std::uint64_t ticked_ = 0;
  float realDt_ = 0;  // the last frame's real time, s
  float mouseX_ = -1, mouseY_ = -1;
  // A mouse drag over a list's window scrolls it; past kDragSlop pixels it is no click.
  static constexpr float kDragSlop = 12.0f;
  Handle<ScrollView> dragView_;
  float dragY_ = 0;
  float dragTravel_ = 0;
};
