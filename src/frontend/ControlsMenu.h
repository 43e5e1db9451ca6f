// The controls page of the main menu's settings: every driving action with its key and its
// pad button. Pressing a cell waits for the next key (or pad button) and puts the action on
// it (ControlBindings); Esc, or five seconds without one, gives up the wait. A key or button
// another action holds is refused, and the page's message line says which action has it.
// DEFAULTS puts every action back.
#pragma once

#include <array>
#include <vector>

#include "game/ControlBindings.h"
#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Text.h"

class ControlsMenu : public Behaviour {
 public:
  static constexpr float kWaitSeconds = 5.0f;

  Handle<GameObject> Page;        // the whole page; shown while open
  Handle<GameObject> WaitPanel;   // covers the page while it waits for a key or button
  Handle<Text> WaitText;          // "Press a key for THROTTLE"
  Handle<Text> Message;           // the last change or refusal
  std::array<Handle<Text>, kDriveActionCount> KeyTexts;  // per action (DriveAction order): its key's name
  std::array<Handle<Text>, kDriveActionCount> PadTexts;  // its pad button's name

  // ---- button actions ----
  void Open();
  void Close();
  void ChooseKey(DriveAction action);  // waits for a key for `action`
  void ChoosePad(DriveAction action);  // waits for a pad button
  void RestoreDefaults();

  bool Waiting() const { return waiting_ != Wait::None; }

 protected:
  void Start() override;
  void Update() override;

 private:
  enum class Wait { None, Key, Pad };
  void BeginWait(Wait wait, DriveAction action);
  void EndWait(const std::string& message);
  void Show();  // every cell from the saved bindings

  Wait waiting_ = Wait::None;
  DriveAction action_ = DriveAction::Throttle;  // the action a wait is for; read only while Waiting()
  float waited_ = 0;
  bool armed_ = false;  // the frame that began the wait is over, so its own press is not taken
};
