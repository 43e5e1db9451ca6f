// The window's keys and pads as the game reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "TestSupport.h"
#include "platform/input/Input.h"
#include "render/logic/DeviceMapping.h"

// Checks the lookup by sample first, then walks the whole binding table for duplicates, names and
// gaps.
TEST(DeviceMappings, EveryGameKeyHasAPhysicalKeyAndOthersAreIgnored) {
  struct Case {
    int hid;
    KeyCode key;
  };
  // The ends of each run of usages and the keys the game's defaults and menus use.
  const Case cases[] = {
      {static_cast<int>(HidKey::Up), KeyCode::UpArrow}, {static_cast<int>(HidKey::Left), KeyCode::LeftArrow},
      {static_cast<int>(HidKey::Return), KeyCode::Enter}, {static_cast<int>(HidKey::KeypadEnter), KeyCode::Enter},
      {static_cast<int>(HidKey::Escape), KeyCode::Escape}, {static_cast<int>(HidKey::Space), KeyCode::Space},
      {4, KeyCode::A}, {5, KeyCode::B}, {26, KeyCode::W}, {29, KeyCode::Z}, {30, KeyCode::Alpha1},
      {39, KeyCode::Alpha0}, {58, KeyCode::F1}, {68, KeyCode::F11}, {69, KeyCode::F12},
      {224, KeyCode::LeftControl}, {230, KeyCode::RightAlt}, {78, KeyCode::PageDown},
  };
  // KeyFor returns an optional, and an empty one compares unequal to any key, so a missing binding
  // fails here without being dereferenced. Letters run in order from 4, so W, 22 places after A,
  // is 26; digits run from 1 at 30 to 0 at 39.
  for (const Case& c : cases) EXPECT_EQ(DeviceMapping::KeyFor(c.hid), c.key) << c.hid;
  // Two sets because the rules differ: several physical keys may give one game key, as Return and
  // KeypadEnter both give Enter, but a usage may appear only once or its meaning would be
  // ambiguous.
  std::set<KeyCode> covered;
  std::set<int> usages;
  for (const KeyBinding& k : DeviceMapping::Keys()) {
    covered.insert(k.key);
    EXPECT_TRUE(usages.insert(static_cast<int>(k.hid)).second) << "usage " << static_cast<int>(k.hid) << " twice";
    EXPECT_STRNE(KeyName(k.key), "?");
  }
  EXPECT_EQ(covered.size(), kKeyCount) << "every key the game reads can be pressed";
  // 57 lies just before F1 at 58, and 227 lies between the bound modifiers 224 and 230, so a
  // lookup by plain ranges would have to leave these out.
  for (int ignored : {0, 57 /* caps lock */, 83 /* num lock */, 227 /* left GUI */, 9999}) {
    EXPECT_FALSE(DeviceMapping::KeyFor(ignored).has_value()) << ignored;
  }
}

TEST(DeviceMappings, PadButtonsAndAxesReadTheWayTheGameExpects) {
  EXPECT_EQ(DeviceMapping::ButtonFor(static_cast<int>(PadCode::South)), GamepadButton::South);
  EXPECT_EQ(DeviceMapping::ButtonFor(static_cast<int>(PadCode::Start)), GamepadButton::Start);
  EXPECT_EQ(DeviceMapping::ButtonFor(static_cast<int>(PadCode::DpadLeft)), GamepadButton::DpadLeft);
  // Guide is a known pad code with no button in the game, so it maps to nothing, just like the
  // unnamed code 15 below.
  EXPECT_FALSE(DeviceMapping::ButtonFor(static_cast<int>(PadCode::Guide)).has_value());
  EXPECT_EQ(DeviceMapping::ButtonFor(static_cast<int>(PadCode::LeftStick)), GamepadButton::LeftStick);
  EXPECT_FALSE(DeviceMapping::ButtonFor(15 /* misc */).has_value());
  EXPECT_EQ(DeviceMapping::AxisFor(static_cast<int>(PadAxisCode::RightTrigger)), GamepadAxis::RightTrigger);
  EXPECT_FALSE(DeviceMapping::AxisFor(6).has_value());

  struct Case {
    GamepadAxis axis;
    std::int16_t raw;
    float value;
  };
  // Sticks map the signed 16-bit range to -1..1, with both Y axes flipped because the pad counts
  // down as positive: a raw 16384 on RightY is about half way down, so -0.5. The tolerance of 1e-3
  // covers the uneven ends, -32768 and 32767.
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

// Follows input the whole way: physical code to game key or axis, into InputFeed, through a frame,
// and out as a named axis.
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
    // The optional is dereferenced unchecked, so each key in the table must have a binding.
    InputFeed::Key(*DeviceMapping::KeyFor(static_cast<int>(c.hid)), true);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw(c.axis), c.value) << static_cast<int>(c.hid);
    // Released before the next case, since Right still held would pull against A on the same axis.
    InputFeed::Key(*DeviceMapping::KeyFor(static_cast<int>(c.hid)), false);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw(c.axis), 0.0f);
  }
  InputFeed::PadConnected(true);
  const GamepadAxis y = *DeviceMapping::AxisFor(static_cast<int>(PadAxisCode::LeftY));
  // The axis goes into AxisValue along with the raw reading because the sign depends on it: -32768
  // on LeftY comes out as +1.
  InputFeed::PadAxis(y, DeviceMapping::AxisValue(y, -32768));
  Frames(1);
  EXPECT_NEAR(Input::GetAxisRaw("Vertical"), 1.0f, 1e-3f) << "stick pushed up drives forward";
}

TEST_F(MappedInput, ThePadsTriggersAreThrottleAndBrakeOnTheDesktop) {
  Input::SetAxisMap(DeviceMapping::DesktopAxes());
  InputFeed::PadConnected(true);
  struct Case {
    float rightTrigger, leftTrigger, leftY;
    float vertical;
    const char* why;
  };
  // With a dead zone of 0.15, a trigger at 0.9 reads (0.9 - 0.15) / 0.85 = 0.882 and one at 0.6
  // reads 0.529. The brake is stronger, so Vertical is -0.882; a sum would give -0.353. The 0.05
  // case stays under 0.15 and reads 0.
  const Case cases[] = {
      {1, 0, 0, 1, "right trigger: full throttle"},
      {0, 1, 0, -1, "left trigger: brake"},
      {0.6f, 0.9f, 0, -(0.9f - 0.15f) / 0.85f, "both: the stronger wins (past the dead zone), never a sum"},
      {0, 0, 1, 1, "the stick still drives"},
      {0.05f, 0, 0, 0, "a resting trigger inside the dead zone reads nothing"},
  };
  // Each case sets all three axes, so no value is left over from the case before. They are already
  // in the game's sense, up positive, and skip AxisValue.
  for (const Case& c : cases) {
    InputFeed::PadAxis(GamepadAxis::RightTrigger, c.rightTrigger);
    InputFeed::PadAxis(GamepadAxis::LeftTrigger, c.leftTrigger);
    InputFeed::PadAxis(GamepadAxis::LeftY, c.leftY);
    Frames(1);
    EXPECT_NEAR(Input::GetAxis("Vertical"), c.vertical, 1e-3f) << c.why;
  }
  // The desktop map may change only Vertical. Every other axis must exist in the default map with
  // the same number of sources.
  for (const AxisBinding& a : DeviceMapping::DesktopAxes()) {
    if (a.name != "Vertical") {
      const auto& d = AxisMap::Default();
      auto same = std::find_if(d.begin(), d.end(), [&a](const AxisBinding& b) { return b.name == a.name; });
      ASSERT_NE(same, d.end());
      EXPECT_EQ(same->sources.size(), a.sources.size()) << a.name << " is the game's own";
    }
  }
  // Undoes the SetAxisMap above, so the desktop triggers do not carry over to whatever reads the
  // axes next.
  Input::SetAxisMap(AxisMap::Default());
}

TEST(DeviceMappings, MenuKeysAndPadButtonsAndTheKeysThatDriveKeepToDriving) {
  struct Case {
    KeyCode key;
    // Empty means the key does no menu work in that mode.
    std::optional<UiNav> inMenus, whileDriving;
  };
  // Arrows, letters and Space give up their menu role while driving; Enter, Tab and Escape do not
  // drive and keep theirs, so a menu can still be reached. H and C never navigate.
  const Case cases[] = {
      {KeyCode::UpArrow, UiNav::Up, std::nullopt},      {KeyCode::S, UiNav::Down, std::nullopt},
      {KeyCode::A, UiNav::Left, std::nullopt},          {KeyCode::RightArrow, UiNav::Right, std::nullopt},
      {KeyCode::Space, UiNav::Press, std::nullopt},     {KeyCode::Enter, UiNav::Press, UiNav::Press},
      {KeyCode::Tab, UiNav::Next, UiNav::Next},         {KeyCode::Escape, UiNav::Back, UiNav::Back},
      {KeyCode::H, std::nullopt, std::nullopt},         {KeyCode::C, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceMapping::NavForKey(c.key, false), c.inMenus) << static_cast<int>(c.key);
    EXPECT_EQ(DeviceMapping::NavForKey(c.key, true), c.whileDriving) << static_cast<int>(c.key);
  }
  // Pad buttons take no driving flag: their menu meaning is the same in both modes.
  EXPECT_EQ(DeviceMapping::NavForPad(GamepadButton::DpadDown), UiNav::Down);
  EXPECT_EQ(DeviceMapping::NavForPad(GamepadButton::South), UiNav::Press);
  EXPECT_EQ(DeviceMapping::NavForPad(GamepadButton::Start), UiNav::Back) << "Start pauses";
  EXPECT_EQ(DeviceMapping::NavForPad(GamepadButton::East), UiNav::Back);
  EXPECT_FALSE(DeviceMapping::NavForPad(GamepadButton::LeftShoulder));
  // Works out from the default axes whether each menu key drives and compares that with the flag
  // stored in its binding. A key newly bound to an axis therefore fails here until its flag is set
  // too.
  for (const NavKeyBinding& k : DeviceMapping::NavKeys()) {
    // Space is the handbrake; the rest drive through the game's axes.
    const bool drives = k.key == KeyCode::Space || [&k] {
                          for (const AxisBinding& a : AxisMap::Default()) {
                            for (const AxisSource& s : a.sources) {
                              // Either end of a key pair counts, since both move the axis; sources
                              // of other kinds hold no keys to compare.
                              if (s.kind == AxisSource::Kind::Keys && (s.negative == k.key || s.positive == k.key)) return true;
                            }
                          }
                          return false;
                        }();
    EXPECT_EQ(k.drives, drives) << "key " << static_cast<int>(k.key) << ": a key that drives must not work the menus while driving";
  }
}
