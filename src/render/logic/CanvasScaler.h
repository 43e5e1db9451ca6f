// Fits the 1920 x 1080 reference canvas of the UI model into the window: one uniform scale,
// the largest at which all of it fits, centred. Circles stay round and no widget is ever cut
// off. A window of another shape shows more reference pixels on its long axis (2560 x 1080
// shows 2560 x 1080, 800 x 600 shows 1920 x 1440): the canvas's widgets take that room as
// their anchors say (UiLayout), so nothing is left as a bar. Texts scale with the window's
// height from 16:9 to the widest windows, and with its width in narrower ones.
#pragma once

#include "platform/Math.h"

// A rectangle in window pixels: origin top left, y down.
struct ScreenRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float Width() const { return x1 - x0; }
  float Height() const { return y1 - y0; }
  Vector2 Center() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
  // Half-open: the right and bottom edges belong to the next rectangle.
  bool Contains(Vector2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
  bool operator==(const ScreenRect&) const = default;
};

class CanvasScaler {
 public:
  static constexpr float kReferenceWidth = 1920.0f;
  static constexpr float kReferenceHeight = 1080.0f;

  // [Limit: window sides >= 1 pixel; smaller values count as 1]
  CanvasScaler(int windowWidth, int windowHeight);

  // Window pixels per reference pixel.
  float Scale() const { return scale_; }
  // Where the 1920 x 1080 reference canvas lands in the window.
  ScreenRect CanvasRect() const { return canvas_; }
  // The whole window in reference pixels: at least 1920 x 1080, larger on its long axis.
  Vector2 WindowInReference() const { return window_; }
  // A point of the reference canvas (origin at its centre, y up) in window pixels.
  Vector2 ToScreen(Vector2 reference) const;
  // A window pixel as a point of the reference canvas.
  Vector2 ToReference(Vector2 screen) const;
  // A rectangle given by its centre and size in reference pixels, in window pixels.
  ScreenRect ToScreen(Vector2 referenceCenter, Vector2 referenceSize) const;

 private:
  float scale_ = 1;
  ScreenRect canvas_;
  Vector2 window_{kReferenceWidth, kReferenceHeight};
};
