// The window's keys and pads as the game reads them.
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "platform/input/Input.h"
#include "render/logic/DeviceMapping.h"

TEST(DeviceMappings, EveryGameKeyHasAPhysicalKeyAndOthersAreIgnored) {
  struct Case {
    HidKey hid;
    KeyCode key;
  };
  const Case cases[] = {
      {HidKey::Up, KeyCode::UpArrow},     {HidKey::Down, KeyCode::DownArrow}, {HidKey::Left, KeyCode::LeftArrow},
      {HidKey::Right, KeyCode::RightArrow}, {HidKey::W, KeyCode::W},        {HidKey::A, KeyCode::A},
      {HidKey::S, KeyCode::S},            {HidKey::D, KeyCode::D},            {HidKey::Space, KeyCode::Space},
      {HidKey::H, KeyCode::H},            {HidKey::C, KeyCode::C},            {HidKey::Escape, KeyCode::Escape},
      {HidKey::Return, KeyCode::Enter},   {HidKey::KeypadEnter, KeyCode::Enter}, {HidKey::F11, KeyCode::F11},
      {HidKey::Tab, KeyCode::Tab},
  };
  std::set<KeyCode> covered;
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceMapping::KeyFor(static_cast<int>(c.hid)), c.key) << static_cast<int>(c.hid);
    covered.insert(c.key);
  }
  EXPECT_EQ(covered.size(), kKeyCount) << "every key the game reads can be pressed";
  EXPECT_EQ(DeviceMapping::Keys().size(), std::size(cases));
  for (int ignored : {0, 5 /* B */, 57 /* caps lock */, 224 /* left ctrl */, 9999}) {
    EXPECT_FALSE(DeviceMapping::KeyFor(ignored).has_value()) << ignored;
  }
}

TEST(DeviceMappings, PadButtonsAndAxesReadTheWayTheGameExpects) {
  EXPECT_EQ(DeviceMapping::ButtonFor(static_cast<int>(PadCode::South)), GamepadButton::South);
  EXPECT_EQ(DeviceMapping::ButtonFor(static_cast<int>(PadCode::Start)), GamepadButton::Start);
  EXPECT_EQ(DeviceMapping::ButtonFor(static_cast<int>(PadCode::DpadLeft)), GamepadButton::DpadLeft);
  EXPECT_FALSE(DeviceMapping::ButtonFor(static_cast<int>(PadCode::Guide)).has_value());
  EXPECT_FALSE(DeviceMapping::ButtonFor(static_cast<int>(PadCode::LeftStick)).has_value());
  EXPECT_EQ(DeviceMapping::AxisFor(static_cast<int>(PadAxisCode::RightTrigger)), GamepadAxis::RightTrigger);
  EXPECT_FALSE(DeviceMapping::AxisFor(6).has_value());

  struct Case {
    GamepadAxis axis;
    std::int16_t raw;
    float value;
  };
  const Case cases[] = {
      {GamepadAxis::LeftX, 32767, 1.0f},   {GamepadAxis::LeftX, -32768, -1.0f}, {GamepadAxis::LeftX, 0, 0.0f},
      {GamepadAxis::LeftY, -32768, 1.0f},  // pushed up
      {GamepadAxis::RightY, 16384, -0.5f}, {GamepadAxis::RightTrigger, 32767, 1.0f},
      {GamepadAxis::LeftTrigger, 0, 0.0f}, {GamepadAxis::LeftTrigger, -5, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DeviceMapping::AxisValue(c.axis, c.raw), c.value, 1e-3f)
        << static_cast<int>(c.axis) << " " << c.raw;
  }
}

using MappedInput = EngineTest;

TEST_F(MappedInput, MappedKeysAndTheLeftStickDriveTheGamesAxes) {
  struct Case {
    HidKey hid;
    const char* axis;
    float value;
  };
  const Case cases[] = {
      {HidKey::Right, "Horizontal", 1}, {HidKey::A, "Horizontal", -1}, {HidKey::W, "Vertical", 1},
      {HidKey::Down, "Vertical", -1},
  };
  for (const Case& c : cases) {
    InputFeed::Key(*DeviceMapping::KeyFor(static_cast<int>(c.hid)), true);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw(c.axis), c.value) << static_cast<int>(c.hid);
    InputFeed::Key(*DeviceMapping::KeyFor(static_cast<int>(c.hid)), false);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw(c.axis), 0.0f);
  }
  InputFeed::PadConnected(true);
  const GamepadAxis y = *DeviceMapping::AxisFor(static_cast<int>(PadAxisCode::LeftY));
  InputFeed::PadAxis(y, DeviceMapping::AxisValue(y, -32768));
  Frames(1);
  EXPECT_NEAR(Input::GetAxisRaw("Vertical"), 1.0f, 1e-3f) << "stick pushed up drives forward";
}
