// The desktop game's window: SDL2 with an OpenGL 3.3 core context, vsync, resizable, F11
// between a window and the full screen.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;
typedef void* SDL_GLContext;

class GameWindow {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

  // Opens the window and its GL context. Null with `error` set to one line when there is no
  // video device or the driver cannot give OpenGL 3.3 core.
  static std::unique_ptr<GameWindow> Open(const std::string& title, int width, int height, bool vsync,
                                          std::string& error);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  SDL_Window* Window() const { return window_; }
  SDL_GLContext Context() const { return context_; }
  // The renderer and version string the driver reports.
  const std::string& Renderer() const { return renderer_; }

  void ToggleFullscreen();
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
  bool fullscreen_ = false;
};
