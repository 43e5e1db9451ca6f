// The window's first size and mode: the size and mode the player left it in, saved in the
// game's store, or else the largest 16:9 size that fits the display's usable area. No SDL: the
// front end hands it the display's bounds and the saved values.
#pragma once

#include <optional>
#include <string>

struct WindowPlacement {
  int width = 0;  // the window's size when it is not full screen, screen units
  int height = 0;
  bool fullscreen = false;  // desktop full screen
  bool operator==(const WindowPlacement&) const = default;
};

namespace WindowFit {

inline constexpr int kMinWidth = 800;  // a saved size below this is refused, unless the display fits no more
inline constexpr int kMinHeight = 600;
inline constexpr int kMaxFittedWidth = 1920;  // the fitted size stops at 1920 x 1080
inline constexpr int kMaxFittedHeight = 1080;

// The largest 16:9 size inside `usableWidth` x `usableHeight`, at most 1920 x 1080, at least
// 16 x 9 (a display that reports nothing usable still gets a window).
WindowPlacement Fitted(int usableWidth, int usableHeight);

// One saved value as the store holds it: absent, a whole number, or something else (a float,
// which the store holds under the same key when the value was written as one).
struct SavedValue {
  std::optional<int> whole;
  bool present = false;
};

// The saved placement when its size lies in [800 x 600, the display's size]; else the fitted
// one with `problem` set to one line saying what was wrong (empty when nothing was saved or
// all was well). `fullscreen` is kept from the save either way: it cannot be out of range.
WindowPlacement Choose(SavedValue width, SavedValue height, SavedValue fullscreen, int displayWidth,
                       int displayHeight, int usableWidth, int usableHeight, std::string& problem);

}  // namespace WindowFit
