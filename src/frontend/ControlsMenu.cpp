/*
 * Runs the rebinding page as a small state machine: pressing a cell enters BeginWait, Update polls
 * the chosen device frame by frame, and EndWait closes the prompt and redraws the cells.
 * ControlBindings owns the bindings and judges each press; the cells are read back from its saved
 * state, so the page keeps no copy that could drift. While waiting_ is None, Update does nothing
 * and the other wait fields carry no meaning.
 */
#include "frontend/ControlsMenu.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/input/Input.h"

namespace {

void SetText(const Handle<Text>& h, const std::string& text) {
  if (Text* t = h.Get(); t && t->text != text) t->text = text;
}

}  // namespace

void ControlsMenu::Start() { Show(); }

void ControlsMenu::Open() {
  SetText(Message, "");
  Show();
  SetShown(Page, true);
}

void ControlsMenu::Close() {
  // Ends a wait in progress too, or Update would go on to bind a key pressed after the page was
  // hidden.
  waiting_ = Wait::None;
  SetShown(WaitPanel, false);
  SetShown(Page, false);
}

void ControlsMenu::ChooseKey(DriveAction action) { BeginWait(Wait::Key, action); }
void ControlsMenu::ChoosePad(DriveAction action) { BeginWait(Wait::Pad, action); }

void ControlsMenu::RestoreDefaults() {
  ControlBindings::RestoreDefaults();
  Show();
  SetText(Message, "Every control is back on its default");
}

void ControlsMenu::BeginWait(Wait wait, DriveAction action) {
  if (static_cast<size_t>(action) >= kDriveActionCount) return;
  waiting_ = wait;
  action_ = action;
  waited_ = 0;
  armed_ = false;
  SetText(WaitText, std::string(wait == Wait::Key ? "Press a key for " : "Press a pad button for ") +
                        ControlBindings::Label(action));
  SetShown(WaitPanel, true);
}

void ControlsMenu::EndWait(const std::string& message) {
  waiting_ = Wait::None;
  SetShown(WaitPanel, false);
  SetText(Message, message);
  Show();
}

void ControlsMenu::Update() {
  if (waiting_ == Wait::None) return;
  if (!armed_) {
    armed_ = true;
    return;
  }
  // Unscaled time lets the wait run out even with the time scale at 0.
  waited_ += Time::UnscaledDeltaTime();
  // Tested before the key scan, so Escape cancels a key wait or a pad wait and is never offered to
  // BindKey.
  if (Input::GetKeyDown(KeyCode::Escape)) {
    EndWait("Nothing changed");
    return;
  }
  if (waited_ > kWaitSeconds) {
    EndWait("Nothing was pressed; nothing changed");
    return;
  }
  if (waiting_ == Wait::Key) {
    for (size_t k = 0; k < kKeyCount; ++k) {
      if (!Input::GetKeyDown(static_cast<KeyCode>(k))) continue;
      const ControlBindings::Result r = ControlBindings::BindKey(action_, static_cast<KeyCode>(k));
      // waited_ is not reset here, so a refused menu key does not extend the time limit.
      if (r.kind == ControlBindings::Result::Kind::MenuKey) {
        // Keeps waiting, for a key that can drive.
        SetText(WaitText, r.message + ". Press another key for " + ControlBindings::Label(action_));
        return;
      }
      EndWait(r.message);
      return;
    }
  } else {
    for (size_t b = 0; b < kGamepadButtonCount; ++b) {
      if (!Input::GetGamepadButtonDown(static_cast<GamepadButton>(b))) continue;
      EndWait(ControlBindings::BindPad(action_, static_cast<GamepadButton>(b)).message);
      return;
    }
  }
}

void ControlsMenu::Show() {
  const ControlBindings saved = ControlBindings::Saved();
  for (const DriveAction a : ControlBindings::Actions()) {
    const auto i = static_cast<size_t>(a);
    SetText(KeyTexts[i], KeyName(saved.Of(a).key));
    SetText(PadTexts[i], GamepadButtonName(saved.Of(a).pad));
  }
}
