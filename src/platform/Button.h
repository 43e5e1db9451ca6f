// A button of the UI model: click listeners and an interactable flag.
#pragma once

#include <string>
#include <string_view>

#include "platform/Signal.h"
#include "platform/Widget.h"

class Button : public Widget {
 public:
  Signal<> onClick;
  Color color{0.95f, 0.6f, 0.1f, 1.0f};

  bool IsInteractable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  // A press by the player, a test or the autopilot. Runs the listeners when the button is
  // interactable, enabled and on an active object; returns whether it did.
  bool Press();
  // Presses the button of the first active object named `name` (keys and the autopilot reach
  // buttons this way); false when there is none or it would not press.
  static bool PressNamed(std::string_view name);

 private:
  bool interactable_ = true;
};
