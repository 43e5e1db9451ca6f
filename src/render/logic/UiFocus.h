// Menus without a pointer: the keyboard's arrows, Tab and Enter, and the pad's D-pad and face
// buttons move a focus between the buttons on screen and press the focused one. Only buttons
// a click could reach take the focus (an open dialog keeps it to itself). The focus shows
// from the first navigation until the mouse is used again. "Back" (Esc, the pad's Start or
// East button) presses the screen's way back: close a dialog, or else leave the screen.
#pragma once

#include <span>
#include <vector>

#include "platform/Handle.h"
#include "render/logic/CanvasScaler.h"

class Button;
class UiLayout;
struct UiItem;

enum class UiNav { Up, Down, Left, Right, Next, Press, Back };

class UiFocus {
 public:
  // Acts on one command against what `layout` shows. True when it did something (moved or
  // showed the focus, pressed a button).
  bool Apply(UiNav nav, const UiLayout& layout);
  // Once a frame after the layout is built: a focus whose button went (its panel closed)
  // moves to the screen's main button.
  void Refresh(const UiLayout& layout);
  // The focused button while the focus shows, else nullptr.
  Button* Focused() const { return shown_ ? focus_.Get() : nullptr; }
  // The mouse moved or clicked: the focus hides until the next navigation.
  void Hide() { shown_ = false; }

  // Object names of the buttons "Back" presses, first found first.
  static std::span<const char* const> BackButtonNames();
  // The button "Back" would press now, or nullptr.
  static Button* BackButton(const UiLayout& layout);

 private:
  void Candidates(const UiLayout& layout);
  Button* MainButton() const;
  Button* Toward(Button* from, UiNav nav) const;
  const UiItem* Nearest(const UiItem* start, Vector2 centre, UiNav nav, bool cone) const;
  const UiItem* ItemOf(const Button* b) const;

  Handle<Button> focus_;
  bool shown_ = false;
  std::vector<const UiItem*> candidates_;  // this call's reachable buttons; reused
};
