// Lays the UI model out for one frame: every canvas of the active scene and of the set kept
// across loads, lowest sort order first, each tree parent before children, as a flat list of
// screen rectangles in drawing order. Hit tests read the same list, top down, so what the
// player sees on top is what takes the click.
//
// The window in reference pixels is at least the 1920 x 1080 of the design (CanvasScaler);
// every root canvas covers all of it, and each widget takes the room its parent gained as its
// anchor says: a HUD corner keeps its distance to its corner, a backdrop grows to the edges.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "render/logic/CanvasScaler.h"

class Button;
class Canvas;
class Engine;
class GameObject;
class ScrollView;
class Widget;

// DriveControl: an on-screen driving control; Compass: a widget carrying the HUD's compass;
// ScrollView: a list's window, drawn as nothing, taking the pointer between its entries;
// Sketch: a widget drawing shapes of its own (the minimap).
enum class UiItemKind { Panel, Text, Button, Image, Slider, DriveControl, Compass, ScrollView, Sketch };

struct UiItem {
  UiItemKind kind;
  Widget* widget;         // valid until the engine runs again
  ScreenRect rect;        // window pixels
  Button* button;         // this item's button, or the button it lies on; may be null
  bool blocksPointer;     // takes clicks (and hides what is under it from them)
  ScreenRect clip;        // window pixels it may draw in and take the pointer in (a ScrollView's)
  bool clipped;           // `clip` cuts into `rect`: draw through it
};

class UiLayout {
 public:
  // Replaces the list with this frame's layout. Keeps its memory from frame to frame.
  void Build(Engine& engine, const CanvasScaler& scaler);
  const std::vector<UiItem>& Items() const { return items_; }

  // The topmost item under `screen` that takes the pointer, or nullptr. Texts never do: a
  // label on a button leaves the click to the button.
  const UiItem* HitTest(Vector2 screen) const;
  // The button a click at `screen` lands on, or nullptr when it lands on something else.
  Button* ButtonAt(Vector2 screen) const;
  // Whether `item` is what a click at its own centre would reach: on screen and not covered.
  bool IsUncovered(const UiItem& item) const;
  // An uncovered on-screen driving control is showing: the player is driving.
  bool DriveControlsShown() const;
  // The list window under `screen` that a wheel or a drag there scrolls: the ScrollView that
  // holds what a click there would reach, or nullptr.
  ScrollView* ScrollViewAt(Vector2 screen) const;

  // Where a widget lands in reference pixels (centre, y up; size) inside a parent whose centre
  // is `parentCenter` and which is `parentGrowth` larger than designed.
  struct Placed {
    Vector2 center;
    Vector2 size;
  };
  static Placed PlaceIn(const Widget& widget, Vector2 parentCenter, Vector2 parentGrowth);

 private:
  void Walk(GameObject& object, Vector2 parentCenter, Vector2 parentGrowth, const CanvasScaler& scaler,
            Button* button, ScreenRect clip);
  std::vector<UiItem> items_;
  std::vector<Canvas*> roots_;
};

// A click is a press and a release on the same button: the button that took the press is
// pressed when the release lands on it too. Works across frames, safe when the button goes.
class UiClickTracker {
 public:
  void PointerDown(Button* at) { pressed_ = at; }
  // Presses the button when the release lands where the press did; returns whether it did.
  bool PointerUp(Button* at);
  // The button held down now, or nullptr.
  Button* Held() const { return pressed_.Get(); }

 private:
  Handle<Button> pressed_;
};
