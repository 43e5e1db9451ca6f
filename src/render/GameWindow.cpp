/*
 * Starts SDL, makes a window with its GL context, and switches it between windowed and full
 * screen. `Open` fills the object step by step, so when a later step fails, dropping the
 * half-built object undoes what was made. placement_ ties the rest together: it keeps the windowed
 * size even during full screen, SetFullscreen reads it on the way back, and OnWindowEvent updates
 * it only while the window is an ordinary one.
 */
#include "render/GameWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>

#include "render/GlHeaders.h"

namespace {

// An X display with no window manager (a bare X server): nothing there answers a request
// for full screen. False on other video drivers, which all have one.
bool BareX11(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads the version in `info` to know which layout the caller was built with, so it must be
  // filled in before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  ::Display* display = info.info.x11.display;
  // True asks for the atom only if it exists already. None means that no client of this X server
  // has ever named it, so no window manager has announced itself.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The atom outlives the program that made it, so its existence proves nothing yet. A window
  // manager counts as present only if the root window carries the property with exactly one item.
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                        &type, &format, &count, &after, &data);
  const bool managed = status == Success && data && count == 1;
  if (data) XFree(data);
  return !managed;
#else
  (void)window;
  return false;
#endif
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::Open(const std::string& title, const Placer& place, bool vsync,
                                             std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // From here on each early return destroys `w`, and the destructor copes with a window or context
  // that is still null.
  std::unique_ptr<GameWindow> w(new GameWindow());
  // SDL applies these attributes while it creates the window and the context, so they have to be
  // set before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Display display;
  SDL_Rect bounds{0, 0, 0, 0}, usable{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(0, &bounds) == 0) {
    display.width = bounds.w;
    display.height = bounds.h;
  }
  // A display that cannot say what is usable lends all of itself.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = bounds;
  display.usableWidth = usable.w;
  display.usableHeight = usable.h;
  // The size is kept in placement_ before the window exists: the creation below and each later
  // return from full screen read it there.
  w->placement_ = place(display);
  // Opened as a window; a saved full screen follows once it is up, the same way F11 goes.
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                                w->placement_.width, w->placement_.height, flags);
  if (!w->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("this graphics driver cannot give OpenGL 3.3 core (") + SDL_GetError() + ")";
    return nullptr;
  }
  int major = 0, minor = 0;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Checks what the driver really gave. The version string starts with the numbers: "4.6" gives 46
  // and passes, "3.1" gives 31 and is refused, and so is a string without two numbers.
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 33) {
    error = std::string("this graphics driver cannot give OpenGL 3.3 core (it offers ") +
            (version ? version : "no version") + ")";
    return nullptr;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  w->renderer_ = std::string(renderer ? renderer : "unknown renderer") + ", OpenGL " + version;
  // Adaptive vsync first (a late frame tears instead of waiting a whole refresh), then plain.
  if (vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!vsync) SDL_GL_SetSwapInterval(0);
  if (w->placement_.fullscreen) w->SetFullscreen(true);
  return w;
}

GameWindow::~GameWindow() {
  // The context goes before the window it was made for, and SDL itself goes last.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void GameWindow::ToggleFullscreen() { SetFullscreen(!placement_.fullscreen); }

void GameWindow::SetFullscreen(bool on) {
  // Set before the window changes, so that a size event caused by going full screen finds the flag
  // on and leaves the windowed size alone.
  placement_.fullscreen = on;
  // SDL gives a negative index on failure; the first display is used then.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (on && BareX11(window_)) {
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(display, &bounds) == 0) {
      ownFullscreen_ = true;
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
      return;
    }
  }
  // Full screen made by hand is undone by hand: the frame comes back here, and size and place are
  // restored below. SDL was never told of it, so SDL_SetWindowFullscreen is not the way out.
  if (ownFullscreen_) {
    ownFullscreen_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
  } else {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  if (!on) {
    // Back to the size it had, in the middle of its display, whatever the full screen left.
    SDL_SetWindowSize(window_, placement_.width, placement_.height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
}

void GameWindow::OnWindowEvent(const SDL_WindowEvent& event) {
  if (event.event != SDL_WINDOWEVENT_SIZE_CHANGED || placement_.fullscreen) return;
  // The desktop full screen flag consists of several bits, one of them shared with plain full
  // screen, so the whole mask is compared. This also covers a window that SDL still holds in full
  // screen after placement_ has changed.
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) return;
  placement_.width = event.data1;
  placement_.height = event.data2;
}

void GameWindow::Size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void GameWindow::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void GameWindow::Present() { SDL_GL_SwapWindow(window_); }
