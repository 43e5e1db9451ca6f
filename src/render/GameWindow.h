// The desktop game's window: SDL2 with an OpenGL 3.3 core context, vsync, resizable, F11
// between a window and the full screen.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "render/logic/WindowFit.h"

struct SDL_Window;
struct SDL_WindowEvent;
typedef void* SDL_GLContext;

class GameWindow {
 public:
  // The display the window opens on: its whole size and the part a window may use (without
  // task bars), screen units.
  struct Display {
    int width = 0, height = 0;
    int usableWidth = 0, usableHeight = 0;
  };
  using Placer = std::function<WindowPlacement(const Display&)>;

  // Opens the window and its GL context at the size and mode `place` gives for the first
  // display. Null with `error` set to one line when there is no video device or the driver
  // cannot give OpenGL 3.3 core.
  static std::unique_ptr<GameWindow> Open(const std::string& title, const Placer& place, bool vsync,
                                          std::string& error);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  SDL_Window* Window() const { return window_; }
  SDL_GLContext Context() const { return context_; }
  // The renderer and version string the driver reports.
  const std::string& Renderer() const { return renderer_; }

  // Desktop full screen and back to the windowed size it left. An X display with no window
  // manager ignores a request for full screen (the window would keep its size while SDL and
  // the picture take the display's): there the window covers the display itself, without a
  // frame.
  void ToggleFullscreen();
  // Takes a window event: a new size of the window (not full screen) is its windowed size.
  void OnWindowEvent(const SDL_WindowEvent& event);
  // The size it has as a window and whether it is full screen: what the game saves.
  WindowPlacement Placement() const { return placement_; }
  // Window size in the units mouse events use.
  void Size(int& width, int& height) const;
  // Size of the picture in pixels (larger than Size on high-density screens).
  void DrawableSize(int& width, int& height) const;
  void Present();

 private:
  GameWindow() = default;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string renderer_;
  void SetFullscreen(bool on);
  WindowPlacement placement_;
  bool ownFullscreen_ = false;  // covering the display by hand, not through the window manager
};
