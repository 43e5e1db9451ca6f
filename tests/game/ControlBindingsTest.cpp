// The player's saved controls: what a saved value that cannot be used comes to, how a
// rebinding is refused, and what the engine's driving axes read afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>

#include "TestSupport.h"
#include "game/ControlBindings.h"
#include "game/PrefKeys.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/input/Input.h"

namespace {

// Drives ControlBindings through PreferenceStore and simulated input, and reads the outcome in
// three places: the stored integers, the bindings Saved() returns and the engine's raw axes.
// Saved() is checked straight after a write to the store, while the axes are read only after
// Apply(), a successful bind or RestoreDefaults(). AxisWith presses a key and hands over to Held,
// which samples the axis and releases the key, so one axis check leaves nothing pressed for the
// next.
class ControlBindingsTest : public EngineTest {
 protected:
  // The press has to be fed before Held's first tick, or the sampled frame would not include it.
  static float AxisWith(std::string_view axis, KeyCode key) {
    InputFeed::Key(key, true);
    return Held(axis, key);
  }
  // Does not press anything itself: the input must already be down. With KeyCode::Count, as in the
  // pad check below, the value comes from whatever else is held.
  static float Held(std::string_view axis, KeyCode key);
};

// Runs a frame with `key` down, reads the raw axis, lets go.
float ControlBindingsTest::Held(std::string_view axis, KeyCode key) {
  Engine::Current().Tick(1.0f / 60.0f);
  const float v = Input::GetAxisRaw(axis);
  // The release gets a frame of its own, so the next check does not feed a new press into the same
  // frame.
  InputFeed::Key(key, false);
  Engine::Current().Tick(1.0f / 60.0f);
  return v;
}

TEST_F(ControlBindingsTest, ASavedValueThatCannotBeUsedIsLoggedAndGivesThatActionsDefault) {
  // One row is one saved integer. `expected` is the whole binding, key and pad button, so a row
  // also shows that the half it did not save keeps its default.
  struct Case {
    const char* what;
    std::string key;
    int value;
    DriveAction action;
    ControlBinding expected;
    const char* logged;  // a part of the error line; nullptr: no line
  };
  const ControlBinding throttle = ControlBindings::Default(DriveAction::Throttle);
  const ControlBinding horn = ControlBindings::Default(DriveAction::Horn);
  // The two clash rows save only the second action's value, so it collides with a default and not
  // with another saved value.
  const Case cases[] = {
      {"a good key", PrefKeys::ControlKey("Horn"), static_cast<int>(KeyCode::Q), DriveAction::Horn,
       {KeyCode::Q, horn.pad}, nullptr},
      {"a good button", PrefKeys::ControlPad("Horn"), static_cast<int>(GamepadButton::LeftStick), DriveAction::Horn,
       {horn.key, GamepadButton::LeftStick}, nullptr},
      {"a key past the last", PrefKeys::ControlKey("Throttle"), static_cast<int>(KeyCode::Count), DriveAction::Throttle,
       throttle, "ControlKey_Throttle = "},
      {"a negative key", PrefKeys::ControlKey("Throttle"), -3, DriveAction::Throttle, throttle, "is no key of the game"},
      {"a button past the last", PrefKeys::ControlPad("Throttle"), 99, DriveAction::Throttle, throttle,
       "is no pad button of the game"},
      {"a menu key", PrefKeys::ControlKey("Horn"), static_cast<int>(KeyCode::Enter), DriveAction::Horn, horn,
       "the menus' key ENTER"},
      {"the brake on the throttle's key", PrefKeys::ControlKey("Brake"), static_cast<int>(throttle.key),
       DriveAction::Brake, ControlBindings::Default(DriveAction::Brake), "already THROTTLE's key"},
      {"the minimap on the horn's button", PrefKeys::ControlPad("Minimap"), static_cast<int>(horn.pad),
       DriveAction::Minimap, ControlBindings::Default(DriveAction::Minimap), "already HORN's button"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each row, or the bad Throttle values would still be there when the Brake row
    // runs.
    const std::unique_ptr<PreferenceDatabase> store = PreferenceDatabase::OpenInMemory();
    PreferenceStore::Use(store.get());
    PreferenceStore::SetInt(c.key, c.value);
    // Read before Apply(), so the fallback has to happen in Saved() itself. With -3 saved for
    // Throttle this gives the default binding, and Apply() then logs the error.
    EXPECT_EQ(ControlBindings::Saved().Of(c.action), c.expected);
    LogCapture logs;
    ControlBindings::Apply();
    if (c.logged) {
      EXPECT_TRUE(logs.ContainsError(c.logged));
      EXPECT_TRUE(logs.ContainsError("using the default"));
    } else {
      EXPECT_EQ(logs.CountErrors(), 0);
    }
    // Nothing saved is lost: the value stays for a later build that knows it.
    EXPECT_EQ(PreferenceStore::GetInt(c.key, -100), c.value);
    // The store was handed over as a raw pointer and `store` is destroyed at the end of this pass,
    // so it must be replaced first. The checks above are EXPECTs because a failed ASSERT would
    // return before this line.
    PreferenceStore::Use(nullptr);
  }
}

TEST_F(ControlBindingsTest, ARebindingOntoAnotherActionsKeyOrAMenuKeyIsRefusedAndChangesNothing) {
  // A copy taken before the refused attempts, compared action by action once they are all done.
  const ControlBindings before = ControlBindings::Saved();
  const ControlBindings::Result taken =
      ControlBindings::BindKey(DriveAction::Throttle, ControlBindings::Default(DriveAction::Horn).key);
  EXPECT_EQ(taken.kind, ControlBindings::Result::Kind::Taken);
  EXPECT_EQ(taken.holder, DriveAction::Horn);
  EXPECT_EQ(taken.message, "H is already on HORN");
  const ControlBindings::Result padTaken = ControlBindings::BindPad(DriveAction::Camera, GamepadButton::Start);
  EXPECT_EQ(padTaken.kind, ControlBindings::Result::Kind::Taken);
  EXPECT_EQ(padTaken.message, "START is already on PAUSE");
  for (KeyCode menu : {KeyCode::Enter, KeyCode::Tab, KeyCode::Escape, KeyCode::F11}) {
    EXPECT_EQ(ControlBindings::BindKey(DriveAction::Horn, menu).kind, ControlBindings::Result::Kind::MenuKey);
  }
  // Count is one past the last real value, so these two lines try the range check on the action
  // and then on the key.
  EXPECT_EQ(ControlBindings::BindKey(DriveAction::Count, KeyCode::Q).kind, ControlBindings::Result::Kind::Invalid);
  EXPECT_EQ(ControlBindings::BindKey(DriveAction::Horn, KeyCode::Count).kind, ControlBindings::Result::Kind::Invalid);
  for (const DriveAction a : ControlBindings::Actions()) EXPECT_EQ(ControlBindings::Saved().Of(a), before.Of(a));
  // Its own key again is no clash.
  EXPECT_EQ(ControlBindings::BindKey(DriveAction::Horn, KeyCode::H).kind, ControlBindings::Result::Kind::Done);
}

TEST_F(ControlBindingsTest, TheDrivingAxesFollowTheBindingsAndDefaultsPutThemBack) {
  ControlBindings::Apply();
  EXPECT_EQ(AxisWith(AxisNames::Vertical, KeyCode::UpArrow), 1.0f);
  EXPECT_EQ(AxisWith(AxisNames::Vertical, KeyCode::W), 0.0f) << "one key an action: W no longer drives";

  // No Apply() follows: the bind alone must save the key, move the axis to Q and take it off
  // UpArrow.
  const ControlBindings::Result r = ControlBindings::BindKey(DriveAction::Throttle, KeyCode::Q);
  EXPECT_EQ(r.kind, ControlBindings::Result::Kind::Done);
  EXPECT_EQ(r.message, "THROTTLE: Q");
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::ControlKey("Throttle")), static_cast<int>(KeyCode::Q));
  EXPECT_EQ(AxisWith(AxisNames::Vertical, KeyCode::Q), 1.0f);
  EXPECT_EQ(AxisWith(AxisNames::Vertical, KeyCode::UpArrow), 0.0f);
  ASSERT_EQ(ControlBindings::BindKey(DriveAction::SteerLeft, KeyCode::Z).kind, ControlBindings::Result::Kind::Done);
  // Steering left is the negative end of its axis, hence -1.
  EXPECT_EQ(AxisWith(AxisNames::Horizontal, KeyCode::Z), -1.0f);
  ASSERT_EQ(ControlBindings::BindKey(DriveAction::Handbrake, KeyCode::LeftShift).kind,
            ControlBindings::Result::Kind::Done);
  EXPECT_EQ(AxisWith(AxisNames::Handbrake, KeyCode::LeftShift), 1.0f);
  EXPECT_EQ(AxisWith(AxisNames::Handbrake, KeyCode::Space), 0.0f);

  // The pad's buttons drive too, and its triggers stay on the throttle and brake.
  InputFeed::PadConnected(true);
  ASSERT_EQ(ControlBindings::BindPad(DriveAction::Brake, GamepadButton::LeftStick).kind,
            ControlBindings::Result::Kind::Done);
  InputFeed::PadButton(GamepadButton::LeftStick, true);
  // No key is down here, so the -1 can only come from the pad button now bound to the brake.
  EXPECT_EQ(Held(AxisNames::Vertical, KeyCode::Count), -1.0f);
  InputFeed::PadButton(GamepadButton::LeftStick, false);

  // Throttle, steer left, handbrake and the brake's button have all been changed by now, so the
  // loop has real differences to undo. The axes must follow without an Apply() here too.
  ControlBindings::RestoreDefaults();
  for (const DriveAction a : ControlBindings::Actions()) {
    EXPECT_EQ(ControlBindings::Saved().Of(a), ControlBindings::Default(a)) << ControlBindings::Label(a);
  }
  EXPECT_EQ(AxisWith(AxisNames::Vertical, KeyCode::UpArrow), 1.0f);
  EXPECT_EQ(AxisWith(AxisNames::Vertical, KeyCode::Q), 0.0f);
}

}  // namespace
