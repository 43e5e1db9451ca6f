// The player's controls in the real "Gameplay" scene: a remapped throttle and steering drive
// the bus and the old keys no longer do; every other action follows its new key and pad
// button; and a pad unplugged while it was driving pauses the mission.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "MissionScene.h"
#include "core/GameplayKeys.h"
#include "core/gameplayUImanager.h"
#include "game/ControlBindings.h"
#include "mission/Minimap.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/input/Input.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleRecovery.h"

namespace {

// The compass heading of the forward direction: 0 along +z, 90 along +x, within -180 to 180. The
// difference of two headings can therefore jump by 360 and has to be wrapped by the caller.
float HeadingDegrees(const Transform& t) {
  const Vector3 f = t.Forward();
  return std::atan2(f.x, f.z) * 57.2957795f;  // degrees
}

class PlayerControls : public MissionScene {
 protected:
  void SetUp() override {
    StartMission(0, 30);
    ASSERT_NE(Bus(), nullptr);
    ControlBindings::Apply();
  }
  // Presses the keys together and lets them go together; the last frame lets the game see them
  // released before the test goes on.
  void Hold(std::initializer_list<KeyCode> keys, double seconds) {
    for (KeyCode k : keys) InputFeed::Key(k, true);
    Seconds(seconds);
    for (KeyCode k : keys) InputFeed::Key(k, false);
    Frames(1);
  }
  // One frame down and one frame up, so that a second tap of the same key counts as a new press.
  void Tap(KeyCode key) {
    InputFeed::Key(key, true);
    Frames(1);
    InputFeed::Key(key, false);
    Frames(1);
  }
  void TapPad(GamepadButton button) {
    InputFeed::PadButton(button, true);
    Frames(1);
    InputFeed::PadButton(button, false);
    Frames(1);
  }
  static bool Paused() { return gameplayUImanager::instance->PausePanel->ActiveSelf(); }
};

TEST_F(PlayerControls, ARemappedThrottleAndSteeringDriveTheBusAndTheOldKeysDoNot) {
  ASSERT_EQ(ControlBindings::BindKey(DriveAction::Throttle, KeyCode::Q).kind, ControlBindings::Result::Kind::Done);
  ASSERT_EQ(ControlBindings::BindKey(DriveAction::SteerRight, KeyCode::L).kind, ControlBindings::Result::Kind::Done);
  Transform& bus = Bus()->GetTransform();
  const Vector3 start = bus.Position();
  const Vector3 forward = bus.Forward();

  // The old key is tried first, while the bus still stands, so any real movement must come from
  // it; half a metre is left for settling.
  Hold({KeyCode::UpArrow}, 2.0);
  EXPECT_LT(Vector3::Distance(bus.Position(), start), 0.5f) << "the old throttle key does nothing";

  Hold({KeyCode::Q}, 3.0);
  // Measured along the direction the bus faced at the start, so sliding sideways or rolling back
  // does not count as driving.
  const Vector3 moved = bus.Position() - start;
  EXPECT_GT(Vector3::Dot(moved, forward), 5.0f) << "metres forward on the new key";
  EXPECT_GT(Bus()->SpeedKmh(), 10.0f);

  const float heading = HeadingDegrees(bus);
  // The keys are pressed by hand here, because the steering angle has to be read while L is still
  // down. The throttle stays on, since a standing bus would not turn however far its wheels did.
  InputFeed::Key(KeyCode::Q, true);
  InputFeed::Key(KeyCode::L, true);
  Seconds(1.5);
  EXPECT_GT(Bus()->SteerAngleDegrees(), 0.0f) << "the wheels turn right on L";
  InputFeed::Key(KeyCode::Q, false);
  InputFeed::Key(KeyCode::L, false);
  Frames(1);
  float turned = HeadingDegrees(bus) - heading;
  // Takes the shorter way round: from 170 to -170 the difference is -340, and adding 360 gives the
  // 20 degrees really turned.
  if (turned > 180) turned -= 360;
  if (turned < -180) turned += 360;
  EXPECT_GT(std::fabs(turned), 10.0f) << "degrees the bus turned";
}

TEST_F(PlayerControls, EveryOtherActionFollowsItsNewKeyAndPadButton) {
  // Casting to a reference throws if another backend is in use, so the test cannot go on without a
  // record of the sounds played.
  auto& heard = dynamic_cast<NullAudioBackend&>(AudioSystem::Get().Backend());
  const auto horns = [&heard] {
    int n = 0;
    for (const auto& p : heard.Plays()) n += p.clip == "Horn" ? 1 : 0;
    return n;
  };
  // A missing camera reads as 0 at every call, so its case fails for want of a change instead of
  // crashing; the map below works the same way.
  const auto view = [] {
    ChaseCamera* c = Object::FindObjectOfType<ChaseCamera>();
    return c && c->view == ChaseCamera::View::Cab ? 1 : 0;
  };
  const auto map = [] {
    Minimap* m = Object::FindObjectOfType<Minimap>();
    return m && m->Shown() ? 1 : 0;
  };
  const auto resets = [] { return Bus()->GetComponent<VehicleRecovery>()->Resets(); };
  const auto paused = [] { return Paused() ? 1 : 0; };
  struct Case {
    DriveAction action;
    KeyCode key;
    std::function<int()> state;  // changes each time the action happens
  };
  // Horn and reset count upwards, while camera, minimap and pause flip between 0 and 1. The checks
  // in the loop have to suit both kinds.
  const Case cases[] = {
      {DriveAction::Horn, KeyCode::J, horns},     {DriveAction::Camera, KeyCode::K, view},
      {DriveAction::Minimap, KeyCode::N, map},    {DriveAction::Reset, KeyCode::T, resets},
      {DriveAction::Pause, KeyCode::P, paused},
  };
  InputFeed::PadConnected(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(ControlBindings::Label(c.action));
    const ControlBinding old = ControlBindings::Default(c.action);
    ASSERT_EQ(ControlBindings::BindKey(c.action, c.key).kind, ControlBindings::Result::Kind::Done);
    // All cases can share this one button because the defaults are restored at the end of each
    // round.
    ASSERT_EQ(ControlBindings::BindPad(c.action, GamepadButton::LeftStick).kind, ControlBindings::Result::Kind::Done);
    const int before = c.state();
    // The old pause key still works, so it is tapped twice: 0 to 1 and back to 0. That returns the
    // state to its starting value for the shared check after the pad button.
    if (c.action == DriveAction::Pause) {
      Tap(old.key);  // Esc, the menus' way back, pauses whatever key the pause is on
      EXPECT_NE(c.state(), before) << "Esc";
      Tap(old.key);
      ASSERT_EQ(c.state(), before) << "Esc again continues";
    } else {
      Tap(old.key);
    }
    TapPad(old.pad);
    EXPECT_EQ(c.state(), before) << "the old key and button do nothing";
    Tap(c.key);
    // The pad press is compared with this value and not with the one before: a flipping state goes
    // 0, 1, 0, so after both presses it is back where it began.
    const int afterKey = c.state();
    EXPECT_NE(afterKey, before) << "the new key";
    TapPad(GamepadButton::LeftStick);
    EXPECT_NE(c.state(), afterKey) << "the new pad button";
    // Needed only if a press above went astray and left the game paused; it must come before the
    // defaults return, while the new key is still bound.
    if (Paused()) Tap(c.key);
    ControlBindings::RestoreDefaults();
  }
}

TEST_F(PlayerControls, TheScreensHintsNameTheKeysThePlayerChose) {
  ASSERT_EQ(ControlBindings::BindKey(DriveAction::Reset, KeyCode::T).kind, ControlBindings::Result::Kind::Done);
  ASSERT_EQ(ControlBindings::BindKey(DriveAction::Minimap, KeyCode::N).kind, ControlBindings::Result::Kind::Done);
  // Starts the mission anew after the binding, so that the hints are those of a scene built with
  // the chosen keys.
  StartMission(0, 5);
  const auto text = [](const char* name) {
    GameObject* o = GameObject::Find(name);
    const Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string("(none)");
  };
  GameplayKeys* keys = Object::FindObjectOfType<GameplayKeys>();
  ASSERT_TRUE(keys && keys->ResetHint.Get());
  // The argument takes in inactive objects, as the hint is hidden while the bus is not stuck.
  const Text* hint = keys->ResetHint->GetComponentInChildren<Text>(true);
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text, "Press T to reset");
  EXPECT_EQ(text("MinimapKey"), "N  MAP");
}

TEST_F(PlayerControls, APadUnpluggedWhileItDrovePausesTheMissionAndOneUnpluggedAfterTheKeysDoesNot) {
  // The round that must not pause comes first and leaves the mission running; the one that does
  // pause ends with Escape, so both begin and end unpaused.
  for (const bool keysLast : {true, false}) {
    SCOPED_TRACE(keysLast ? "the keys drove last" : "the pad drove last");
    InputFeed::PadConnected(true);
    InputFeed::PadAxis(GamepadAxis::RightTrigger, 1.0f);
    Seconds(1.0);
    // The trigger is let go before the pad is unplugged, so what counts is which device drove
    // last, not whether it is still held.
    InputFeed::PadAxis(GamepadAxis::RightTrigger, 0.0f);
    if (keysLast) Hold({KeyCode::LeftArrow}, 0.5);
    ASSERT_FALSE(Paused());
    InputFeed::PadConnected(false);
    Frames(2);
    EXPECT_EQ(Paused(), !keysLast);
    EXPECT_EQ(Time::TimeScale(), keysLast ? 1.0f : 0.0f);
    if (Paused()) Tap(KeyCode::Escape);
    ASSERT_FALSE(Paused());
  }
}

}  // namespace
