/*
 * Picks the window's opening size and mode from saved values, falling back to a fitted 16:9 size.
 * Choose computes the fitted placement first, since it is both the fallback and the yardstick for
 * small displays, then tests the saved size against it.
 */
#include "render/logic/WindowFit.h"

#include <algorithm>

#include "game/PrefKeys.h"

namespace WindowFit {

WindowPlacement Fitted(int usableWidth, int usableHeight) {
  // Whole multiples of 16 x 9 keep the shape exact.
  const int units = std::max(1, std::min({usableWidth / 16, usableHeight / 9, kMaxFittedWidth / 16}));
  // A usable area of 1366 x 728 gives min(85, 80, 120) = 80 units, so 1280 x 720.
  return {units * 16, units * 9, false};
}

WindowPlacement Choose(SavedValue width, SavedValue height, SavedValue fullscreen, int displayWidth,
                       int displayHeight, int usableWidth, int usableHeight, std::string& problem) {
  problem.clear();
  WindowPlacement fitted = Fitted(usableWidth, usableHeight);
  fitted.fullscreen = PrefKeys::IsWindowFullscreen(fullscreen.whole.value_or(0));
  if (fullscreen.present && !fullscreen.whole) {
    problem = "the saved window mode is not a whole number; the window opens in a window";
    fitted.fullscreen = false;
  }
  // Returns with any complaint about the mode intact; a size complaint further down replaces it.
  if (!width.present && !height.present) return fitted;
  const std::string fallback = "; the window opens at " + std::to_string(fitted.width) + " x " +
                               std::to_string(fitted.height) + ", the size that fits the display";
  if (!width.whole || !height.whole) {
    problem = std::string("the saved window size is ") + (width.present && height.present ? "not a number" : "half missing") +
              fallback;
    return fitted;
  }
  const int w = *width.whole, h = *height.whole;
  const std::string size = std::to_string(w) + " x " + std::to_string(h);
  // On a display too small for the least size, the size that fits it is the least there is.
  if ((w < kMinWidth || h < kMinHeight) && (w < fitted.width || h < fitted.height)) {
    // With 720 x 480 usable the fitted size is 720 x 405, so a saved 720 x 405 passes although it
    // is below the minimum.
    problem = "the saved window size " + size + " is smaller than " + std::to_string(kMinWidth) + " x " +
              std::to_string(kMinHeight) + fallback;
    return fitted;
  }
  // Measured against the whole display, not its usable area; an exact match is accepted.
  if (w > displayWidth || h > displayHeight) {
    problem = "the saved window size " + size + " is larger than the display's " + std::to_string(displayWidth) +
              " x " + std::to_string(displayHeight) + fallback;
    return fitted;
  }
  return {w, h, fitted.fullscreen};
}

}  // namespace WindowFit
