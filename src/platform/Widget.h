// The UI model: widgets are components on objects of a canvas tree. Screens use them without
// knowing how they are drawn; the desktop front end lays them out and draws them.
// Coordinates are reference pixels of a 1920 x 1080 canvas, relative to the parent widget's
// centre (y up); the front end scales the canvas to the window.
//
// A window of another shape than 16:9 shows more reference pixels than 1920 x 1080 on one
// axis (the canvas is scaled so that all of it fits). Each widget's anchor says what it does
// with the room its parent gains: keep its place about the middle, keep its distance to one
// edge (a HUD corner), or grow with it (a full-screen backdrop).
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Signal.h"

struct Anchor {
  // Per axis: Low is the left or the bottom edge, High the right or the top one.
  enum class Side : std::uint8_t { Middle, Low, High, Stretch };
  Side x = Side::Middle;
  Side y = Side::Middle;

  bool operator==(const Anchor&) const = default;
  static constexpr Anchor Middle() { return {}; }
  static constexpr Anchor Fill() { return {Side::Stretch, Side::Stretch}; }
  static constexpr Anchor TopLeft() { return {Side::Low, Side::High}; }
  static constexpr Anchor Top() { return {Side::Middle, Side::High}; }
  static constexpr Anchor TopRight() { return {Side::High, Side::High}; }
  static constexpr Anchor Left() { return {Side::Low, Side::Middle}; }
  static constexpr Anchor Right() { return {Side::High, Side::Middle}; }
  static constexpr Anchor BottomLeft() { return {Side::Low, Side::Low}; }
  static constexpr Anchor Bottom() { return {Side::Middle, Side::Low}; }
  static constexpr Anchor BottomRight() { return {Side::High, Side::Low}; }
};

class Widget : public Component {
 public:
  Vector2 Position() const { return position_; }
  void SetPosition(Vector2 p) { position_ = p; }
  Vector2 Size() const { return size_; }
  void SetSize(Vector2 s) { size_ = s; }
  // Set both at once: centre and size in reference pixels.
  void SetRect(float x, float y, float width, float height) {
    position_ = {x, y};
    size_ = {width, height};
  }
  // What the widget does with the room its parent gains beyond its own 1920 x 1080 design.
  Anchor GetAnchor() const { return anchor_; }
  void SetAnchor(Anchor a) { anchor_ = a; }

 private:
  Vector2 position_;
  Vector2 size_{100, 100};
  Anchor anchor_;
};

// The root of a UI tree; higher sort orders draw on top.
class Canvas : public Widget {
 public:
  int SortOrder() const { return sortOrder_; }
  void SetSortOrder(int order) { sortOrder_ = order; }

 private:
  int sortOrder_ = 0;
};

// A rectangle that groups widgets; `color` with alpha 0 draws nothing.
class Panel : public Widget {
 public:
  Color color{0.1f, 0.1f, 0.12f, 0.85f};
};

// A window onto a longer list: its children are drawn and take the pointer only inside its own
// rectangle, and the front end turns a mouse wheel or a drag over it into Scroll calls. What
// moves is the list's business: it listens to onScroll.
class ScrollView : public Widget {
 public:
  // Reference pixels: positive moves further down the list (the wheel pulled toward the
  // player, a drag upward).
  Signal<float> onScroll;
  float wheelPixels = 120;  // reference pixels per wheel notch [> 0]

  void Scroll(float pixels) { onScroll.Invoke(pixels); }
};
