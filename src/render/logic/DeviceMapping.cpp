/*
 * Translates device numbers into the engine's codes by searching constant tables, and those codes
 * into menu commands. KeyFor or ButtonFor takes the first step, and NavForKey or NavForPad looks
 * the resulting code up among the menu bindings. Stick and trigger movement goes through AxisFor,
 * whose result AxisValue needs to choose the sign and range. No state is kept between calls, and a
 * lookup that finds no row gives nullopt.
 */
#include "render/logic/DeviceMapping.h"

#include <algorithm>

namespace {

// Lets the table use usages that HidKey has no enumerator for; the cast is well defined because
// the enum's underlying type is fixed as int.
constexpr HidKey Hid(int usage) { return static_cast<HidKey>(usage); }

// Letters, digits and F1..F12 are runs of HID usages; the rest one by one.
constexpr KeyBinding kKeys[] = {
    {HidKey::Up, KeyCode::UpArrow},       {HidKey::Down, KeyCode::DownArrow},
    {HidKey::Left, KeyCode::LeftArrow},   {HidKey::Right, KeyCode::RightArrow},
    {HidKey::Space, KeyCode::Space},      {HidKey::Escape, KeyCode::Escape},
    {HidKey::Return, KeyCode::Enter},     {HidKey::KeypadEnter, KeyCode::Enter},
    {HidKey::F11, KeyCode::F11},          {HidKey::Tab, KeyCode::Tab},
    {Hid(4), KeyCode::A},  {Hid(5), KeyCode::B},  {Hid(6), KeyCode::C},  {Hid(7), KeyCode::D},
    {Hid(8), KeyCode::E},  {Hid(9), KeyCode::F},  {Hid(10), KeyCode::G}, {Hid(11), KeyCode::H},
    {Hid(12), KeyCode::I}, {Hid(13), KeyCode::J}, {Hid(14), KeyCode::K}, {Hid(15), KeyCode::L},
    {Hid(16), KeyCode::M}, {Hid(17), KeyCode::N}, {Hid(18), KeyCode::O}, {Hid(19), KeyCode::P},
    {Hid(20), KeyCode::Q}, {Hid(21), KeyCode::R}, {Hid(22), KeyCode::S}, {Hid(23), KeyCode::T},
    {Hid(24), KeyCode::U}, {Hid(25), KeyCode::V}, {Hid(26), KeyCode::W}, {Hid(27), KeyCode::X},
    {Hid(28), KeyCode::Y}, {Hid(29), KeyCode::Z},
    {Hid(30), KeyCode::Alpha1}, {Hid(31), KeyCode::Alpha2}, {Hid(32), KeyCode::Alpha3}, {Hid(33), KeyCode::Alpha4},
    {Hid(34), KeyCode::Alpha5}, {Hid(35), KeyCode::Alpha6}, {Hid(36), KeyCode::Alpha7}, {Hid(37), KeyCode::Alpha8},
    {Hid(38), KeyCode::Alpha9}, {Hid(39), KeyCode::Alpha0},
    {Hid(42), KeyCode::Backspace}, {Hid(45), KeyCode::Minus}, {Hid(46), KeyCode::Equals},
    {Hid(47), KeyCode::LeftBracket}, {Hid(48), KeyCode::RightBracket}, {Hid(49), KeyCode::Backslash},
    {Hid(51), KeyCode::Semicolon}, {Hid(52), KeyCode::Quote}, {Hid(53), KeyCode::BackQuote},
    {Hid(54), KeyCode::Comma}, {Hid(55), KeyCode::Period}, {Hid(56), KeyCode::Slash},
    {Hid(58), KeyCode::F1}, {Hid(59), KeyCode::F2}, {Hid(60), KeyCode::F3}, {Hid(61), KeyCode::F4},
    {Hid(62), KeyCode::F5}, {Hid(63), KeyCode::F6}, {Hid(64), KeyCode::F7}, {Hid(65), KeyCode::F8},
    {Hid(66), KeyCode::F9}, {Hid(67), KeyCode::F10}, {Hid(69), KeyCode::F12},
    {Hid(73), KeyCode::Insert}, {Hid(74), KeyCode::Home}, {Hid(75), KeyCode::PageUp},
    {Hid(76), KeyCode::Delete}, {Hid(77), KeyCode::End}, {Hid(78), KeyCode::PageDown},
    {Hid(224), KeyCode::LeftControl}, {Hid(225), KeyCode::LeftShift}, {Hid(226), KeyCode::LeftAlt},
    {Hid(228), KeyCode::RightControl}, {Hid(229), KeyCode::RightShift}, {Hid(230), KeyCode::RightAlt},
};

struct ButtonBinding {
  PadCode pad;
  GamepadButton button;
};

// Guide has no row, so ButtonFor(5) finds nothing and returns nullopt.
constexpr ButtonBinding kButtons[] = {
    {PadCode::South, GamepadButton::South},
    {PadCode::East, GamepadButton::East},
    {PadCode::West, GamepadButton::West},
    {PadCode::North, GamepadButton::North},
    {PadCode::LeftShoulder, GamepadButton::LeftShoulder},
    {PadCode::RightShoulder, GamepadButton::RightShoulder},
    {PadCode::Back, GamepadButton::Back},
    {PadCode::Start, GamepadButton::Start},
    {PadCode::DpadUp, GamepadButton::DpadUp},
    {PadCode::DpadDown, GamepadButton::DpadDown},
    {PadCode::DpadLeft, GamepadButton::DpadLeft},
    {PadCode::DpadRight, GamepadButton::DpadRight},
    {PadCode::LeftStick, GamepadButton::LeftStick},
    {PadCode::RightStick, GamepadButton::RightStick},
};

// Each key has a single row, since NavForKey stops at the first match. Commands may repeat: Enter
// does not drive, so Press stays reachable while Space is taken by driving.
constexpr NavKeyBinding kNavKeys[] = {
    {KeyCode::UpArrow, UiNav::Up, true},       {KeyCode::W, UiNav::Up, true},
    {KeyCode::DownArrow, UiNav::Down, true},   {KeyCode::S, UiNav::Down, true},
    {KeyCode::LeftArrow, UiNav::Left, true},   {KeyCode::A, UiNav::Left, true},
    {KeyCode::RightArrow, UiNav::Right, true}, {KeyCode::D, UiNav::Right, true},
    {KeyCode::Space, UiNav::Press, true},      {KeyCode::Enter, UiNav::Press, false},
    {KeyCode::Tab, UiNav::Next, false},        {KeyCode::Escape, UiNav::Back, false},
};

constexpr NavPadBinding kNavPads[] = {
    {GamepadButton::DpadUp, UiNav::Up},       {GamepadButton::DpadDown, UiNav::Down},
    {GamepadButton::DpadLeft, UiNav::Left},   {GamepadButton::DpadRight, UiNav::Right},
    {GamepadButton::South, UiNav::Press},     {GamepadButton::East, UiNav::Back},
    {GamepadButton::Start, UiNav::Back},      {GamepadButton::RightShoulder, UiNav::Next},
};

}  // namespace

// The span views a constant table that lives as long as the program, so callers may keep it.
std::span<const NavKeyBinding> DeviceMapping::NavKeys() { return kNavKeys; }
std::span<const NavPadBinding> DeviceMapping::NavPads() { return kNavPads; }

std::optional<UiNav> DeviceMapping::NavForKey(KeyCode key, bool driving) {
  for (const NavKeyBinding& k : kNavKeys) {
    if (k.key == key) {
      // A match ends the search either way: Space gives nullopt while driving and Press otherwise,
      // whereas Enter gives Press in both cases.
      if (k.drives && driving) return std::nullopt;
      return k.nav;
    }
  }
  return std::nullopt;
}

std::optional<UiNav> DeviceMapping::NavForPad(GamepadButton button) {
  for (const NavPadBinding& b : kNavPads) {
    if (b.button == button) return b.nav;
  }
  return std::nullopt;
}

std::vector<AxisBinding> DeviceMapping::DesktopAxes() {
  // A fresh vector on each call, so the trigger sources added below do not pile up from one call
  // to the next.
  std::vector<AxisBinding> axes = AxisMap::Default();
  for (AxisBinding& a : axes) {
    if (a.name != AxisNames::Vertical) continue;
    AxisSource gas;
    gas.kind = AxisSource::Kind::Gamepad;
    gas.axis = GamepadAxis::RightTrigger;
    // Copied once the kind is set, so the two sources differ only in axis and sign: a left trigger
    // at 0.6 counts as -0.6 on the axis.
    AxisSource brake = gas;
    brake.axis = GamepadAxis::LeftTrigger;
    brake.scale = -1;
    a.sources.push_back(gas);
    a.sources.push_back(brake);
  }
  return axes;
}

std::span<const KeyBinding> DeviceMapping::Keys() { return kKeys; }

// Compares as int, so a number that HidKey does not name may be passed too. Usages 40 and 88 both
// give Enter; 57 has no row and gives nullopt.
std::optional<KeyCode> DeviceMapping::KeyFor(int hidUsage) {
  for (const KeyBinding& k : kKeys) {
    if (static_cast<int>(k.hid) == hidUsage) return k.key;
  }
  return std::nullopt;
}

std::optional<GamepadButton> DeviceMapping::ButtonFor(int padButton) {
  for (const ButtonBinding& b : kButtons) {
    if (static_cast<int>(b.pad) == padButton) return b.button;
  }
  return std::nullopt;
}

std::optional<GamepadAxis> DeviceMapping::AxisFor(int padAxis) {
  // The enumerators are cast to int so that raw device numbers can be switched on; a value outside
  // 0 to 5 reaches the default.
  switch (padAxis) {
    case static_cast<int>(PadAxisCode::LeftX): return GamepadAxis::LeftX;
    case static_cast<int>(PadAxisCode::LeftY): return GamepadAxis::LeftY;
    case static_cast<int>(PadAxisCode::RightX): return GamepadAxis::RightX;
    case static_cast<int>(PadAxisCode::RightY): return GamepadAxis::RightY;
    case static_cast<int>(PadAxisCode::LeftTrigger): return GamepadAxis::LeftTrigger;
    case static_cast<int>(PadAxisCode::RightTrigger): return GamepadAxis::RightTrigger;
    default: return std::nullopt;
  }
}

float DeviceMapping::AxisValue(GamepadAxis axis, std::int16_t raw) {
  // The 16-bit range goes one step further down than up: -32768 / 32767 is about -1.00003, which
  // the max brings back to -1, while 32767 gives exactly 1. Clamping before the sign flip keeps -v
  // from exceeding 1.
  const float v = std::max(static_cast<float>(raw) / 32767.0f, -1.0f);
  switch (axis) {
    case GamepadAxis::LeftY:
    case GamepadAxis::RightY:
      return -v;  // the pad reports down as positive; the game reads up
    case GamepadAxis::LeftTrigger:
    case GamepadAxis::RightTrigger:
      // A negative reading counts as released: raw -500 gives 0, raw 16384 about 0.5.
      return std::max(v, 0.0f);
    default:
      return v;
  }
}
