/*
 * Presses on-screen driving widgets by writing their state and checks what the bus reads at the
 * next fixed step. The path runs from a DriveControl's held or value, through the PlayerDriver
 * seated in the bus, to CurrentInput. The input mode is shared static state that decides which
 * widgets count, so the fixture sets it around each test. Other cases cover which widgets a mode
 * offers, modes that are refused, and a bus with no controls on screen.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BusFixture.h"
#include "platform/Debug.h"
#include "platform/input/Input.h"
#include "platform/vehicle/OnScreenControls.h"
#include "platform/vehicle/PlayerDriver.h"
#include "platform/vehicle/VehicleInputMode.h"

namespace {

using Kind = DriveControl::Kind;

class OnScreenControlsTest : public BusTest {
 protected:
  OnScreenControlsTest() { VehicleInputMode::Set(VehicleInputMode::kTouchButtons); }
  // The mode outlives the test object, so it is put back here; the destructor also runs when an
  // ASSERT has ended the test early.
  ~OnScreenControlsTest() override { VehicleInputMode::Set(VehicleInputMode::kTouchButtons); }

  OnScreenControls& Controls() {
    GameObject& o = GameObject::Create("DrivingControls");
    return o.AddComponent<OnScreenControls>();
  }
  // A bus the player drives, as the mission's bus is.
  VehicleController& PlayerBus() {
    Ground();
    VehicleController& v = MakeBus(LoadBuses().front());
    // The widgets reach the bus through this driver. HoldInput would seat a HeldDriver in its
    // place and cut them off, so these tests leave it alone.
    v.SetDriver(std::make_shared<PlayerDriver>());
    return v;
  }
};

// What the driver does with one mode's widgets, and what the bus reads from it.
struct Press {
  const char* name;
  int mode;
  std::vector<Kind> held;
  Kind moved = Kind::TiltHint;  // a wheel or stick given `value`; TiltHint: none
  Vector2 value;
  // Expected input after one step. The brake shows up as negative throttle, not as a field of its
  // own.
  float throttle;
  float steer;
};

class ModePress : public OnScreenControlsTest, public ::testing::WithParamInterface<Press> {};

TEST_P(ModePress, TheCurrentModesWidgetsDriveTheBus) {
  const Press& p = GetParam();
  OnScreenControls& controls = Controls();
  VehicleController& bus = PlayerBus();
  // Set before anything is held, because a change of mode lets go of the widgets.
  VehicleInputMode::Set(p.mode);
  Steps(1);
  for (Kind k : p.held) {
    DriveControl* c = controls.Control(p.mode, k);
    ASSERT_NE(c, nullptr) << "mode " << p.mode << " has the control";
    c->held = true;
  }
  if (p.moved != Kind::TiltHint) {
    DriveControl* c = controls.Control(p.mode, p.moved);
    ASSERT_NE(c, nullptr);
    // Written as it stands, even beyond the range: WheelPastLock gives -3 and expects a steer of
    // -1, so the limit is applied after the widget.
    c->value = p.value;
  }
  Steps(1);
  EXPECT_NEAR(bus.CurrentInput().throttle, p.throttle, 1e-5f);
  EXPECT_NEAR(bus.CurrentInput().steer, p.steer, 1e-5f);

  controls.ReleaseAll();
  // CurrentInput follows the widgets only when a step runs, so the release needs one before it can
  // be read.
  Steps(1);
  EXPECT_EQ(bus.CurrentInput().throttle, 0) << "let go, nothing is pressed";
  EXPECT_EQ(bus.CurrentInput().steer, 0);
}

// Gas counts +1 and brake -1, so both together give 0. The stick's y is throttle and its x is
// steer: {0.3, 0.8} gives throttle 0.8 and steer 0.3.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModePress,
    ::testing::Values(
        Press{"ButtonsGas", 0, {Kind::Gas}, Kind::TiltHint, {}, 1, 0},
        Press{"ButtonsBrake", 0, {Kind::Brake}, Kind::TiltHint, {}, -1, 0},
        Press{"ButtonsLeft", 0, {Kind::Left}, Kind::TiltHint, {}, 0, -1},
        Press{"ButtonsRightWithGas", 0, {Kind::Right, Kind::Gas}, Kind::TiltHint, {}, 1, 1},
        Press{"ButtonsBothPedalsCancel", 0, {Kind::Gas, Kind::Brake}, Kind::TiltHint, {}, 0, 0},
        Press{"TiltGas", 1, {Kind::Gas}, Kind::TiltHint, {}, 1, 0},
        Press{"TiltBrake", 1, {Kind::Brake}, Kind::TiltHint, {}, -1, 0},
        Press{"WheelHalfRight", 2, {Kind::Gas}, Kind::Wheel, {0.5f, 0}, 1, 0.5f},
        Press{"WheelPastLock", 2, {}, Kind::Wheel, {-3, 0}, 0, -1},
        Press{"StickForwardRight", 3, {}, Kind::Stick, {0.3f, 0.8f}, 0.8f, 0.3f},
        Press{"StickBack", 3, {}, Kind::Stick, {0, -1}, -1, 0},
        Press{"StickBrakePedal", 3, {Kind::Brake}, Kind::TiltHint, {}, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnScreenControlsTest, OnlyTheCurrentModesWidgetsShowAndOtherModesAreIgnored) {
  OnScreenControls& controls = Controls();
  VehicleController& bus = PlayerBus();
  Steps(1);
  ASSERT_EQ(OnScreenControls::instance.Get(), &controls);
  // Which kinds each mode offers.
  const std::vector<std::vector<Kind>> offered = {
      {Kind::Gas, Kind::Brake, Kind::Left, Kind::Right},
      {Kind::Gas, Kind::Brake, Kind::TiltHint},
      {Kind::Gas, Kind::Brake, Kind::Wheel},
      {Kind::Brake, Kind::Stick},
  };
  // Each mode is checked against every mode's root, so a root left showing after a switch is
  // caught as well as one that fails to appear. No step runs after Set: the roots must change at
  // once.
  for (int mode = 0; mode < VehicleInputMode::kCount; ++mode) {
    VehicleInputMode::Set(mode);
    EXPECT_EQ(VehicleInputMode::Get(), mode);
    for (int m = 0; m < VehicleInputMode::kCount; ++m) {
      ASSERT_NE(controls.ModeRoot(m), nullptr);
      EXPECT_EQ(controls.ModeRoot(m)->ActiveInHierarchy(), m == mode) << "mode " << mode << ", widgets of " << m;
    }
    // Rows are indexed by mode number without a bounds check, so a new mode needs its own row in
    // `offered`.
    const auto& kinds = offered[static_cast<size_t>(mode)];
    // Absent kinds are checked too: mode 3 must return null for Gas, since pushing its stick
    // forward gives the throttle.
    for (Kind k : {Kind::Gas, Kind::Brake, Kind::Left, Kind::Right, Kind::Wheel, Kind::Stick, Kind::TiltHint}) {
      const bool has = std::find(kinds.begin(), kinds.end(), k) != kinds.end();
      EXPECT_EQ(controls.Control(mode, k) != nullptr, has) << "mode " << mode << " kind " << static_cast<int>(k);
    }
  }
  // In the joystick mode, a hidden touch button held by a stale pointer does nothing.
  controls.Control(VehicleInputMode::kTouchButtons, Kind::Gas)->held = true;
  Steps(1);
  EXPECT_EQ(bus.CurrentInput().throttle, 0);
  // Switching lets go of everything: the pedal held before the switch is up again.
  VehicleInputMode::Set(VehicleInputMode::kTouchButtons);
  EXPECT_FALSE(controls.Control(VehicleInputMode::kTouchButtons, Kind::Gas)->held);
}

TEST_F(OnScreenControlsTest, AModeOutsideZeroToThreeLogsAnErrorAndKeepsTheMode) {
  OnScreenControls& controls = Controls();
  Steps(1);
  // A mode other than the fixture's, so falling back to the starting mode would be noticed. It is
  // set before the listener is added, which keeps this change out of the count.
  VehicleInputMode::Set(VehicleInputMode::kSteeringWheel);
  int changes = 0;
  const ListenerId id = VehicleInputMode::Changed().AddListener([&](int) { ++changes; });
  // The values just outside either end of 0 to 3, and one far off. The log capture is made anew
  // for each, so every bad mode has to log its own error.
  for (int bad : {-1, 4, 99}) {
    LogCapture log;
    VehicleInputMode::Set(bad);
    EXPECT_TRUE(log.ContainsError("input mode " + std::to_string(bad))) << "names the bad mode";
    EXPECT_EQ(VehicleInputMode::Get(), VehicleInputMode::kSteeringWheel);
    EXPECT_TRUE(controls.ModeRoot(VehicleInputMode::kSteeringWheel)->ActiveInHierarchy());
  }
  EXPECT_EQ(changes, 0) << "nothing changed, nobody is told";
  EXPECT_EQ(controls.ModeRoot(-1), nullptr);
  EXPECT_EQ(controls.Control(7, Kind::Gas), nullptr);
  // The listener holds a reference to the local `changes`, so it must be gone before the test
  // returns. The checks since it was added are EXPECTs, which carry on after a failure, so this
  // line is still reached.
  VehicleInputMode::Changed().RemoveListener(id);
}

TEST_F(OnScreenControlsTest, WithoutTheControlsTheBusStillReadsTheKeyboard) {
  VehicleController& bus = PlayerBus();
  Steps(1);
  // Makes sure no controls are left from another test; otherwise the keyboard would not be the
  // only source of input here.
  ASSERT_EQ(OnScreenControls::instance.Get(), nullptr);
  InputFeed::Key(KeyCode::Space, true);
  Steps(2);
  EXPECT_TRUE(bus.CurrentInput().handbrake);
  EXPECT_EQ(bus.CurrentInput().throttle, 0);
  InputFeed::Key(KeyCode::Space, false);
}

}  // namespace
