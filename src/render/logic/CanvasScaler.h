// Fits the 1920 x 1080 reference canvas of the UI model into the window: one uniform scale,
// centred, with bars on the long sides when the window is not 16:9 (letterbox). Circles stay
// round and no widget is ever cut off; the bars show the world behind, or the clear colour.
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
  // Where the reference canvas lands in the window.
  ScreenRect CanvasRect() const { return canvas_; }
  // A point of the reference canvas (origin at its centre, y up) in window pixels.
  Vector2 ToScreen(Vector2 reference) const;
  // A window pixel as a point of the reference canvas.
  Vector2 ToReference(Vector2 screen) const;
  // A rectangle given by its centre and size in reference pixels, in window pixels.
  ScreenRect ToScreen(Vector2 referenceCenter, Vector2 referenceSize) const;

 private:
  float scale_ = 1;
  ScreenRect canvas_;
};
