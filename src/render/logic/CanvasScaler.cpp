/*
 * Fixes scale, canvas and window once in the constructor; the conversions only read them, so a
 * resized window needs a new scaler.
 */
#include "render/logic/CanvasScaler.h"

#include <algorithm>

CanvasScaler::CanvasScaler(int windowWidth, int windowHeight) {
  const float w = static_cast<float>(std::max(windowWidth, 1));
  const float h = static_cast<float>(std::max(windowHeight, 1));
  // The tighter axis decides: 800 x 600 gives min(0.417, 0.556) = 0.417, so the canvas is 800 x
  // 450 and starts at y = 75.
  scale_ = std::min(w / kReferenceWidth, h / kReferenceHeight);
  const float cw = kReferenceWidth * scale_, ch = kReferenceHeight * scale_;
  canvas_ = {(w - cw) * 0.5f, (h - ch) * 0.5f, (w + cw) * 0.5f, (h + ch) * 0.5f};
  window_ = {w / scale_, h / scale_};
}

Vector2 CanvasScaler::ToScreen(Vector2 reference) const {
  const Vector2 c = canvas_.Center();
  return {c.x + reference.x * scale_, c.y - reference.y * scale_};
}

Vector2 CanvasScaler::ToReference(Vector2 screen) const {
  const Vector2 c = canvas_.Center();
  return {(screen.x - c.x) / scale_, (c.y - screen.y) / scale_};
}

ScreenRect CanvasScaler::ToScreen(Vector2 referenceCenter, Vector2 referenceSize) const {
  const Vector2 c = ToScreen(referenceCenter);
  // A negative size counts as 0, so the rectangle never turns inside out.
  const float hw = std::max(referenceSize.x, 0.0f) * 0.5f * scale_;
  const float hh = std::max(referenceSize.y, 0.0f) * 0.5f * scale_;
  return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}
