#include "render/logic/DeviceMapping.h"

#include <algorithm>

namespace {

constexpr KeyBinding kKeys[] = {
    {HidKey::Up, KeyCode::UpArrow},       {HidKey::Down, KeyCode::DownArrow},
    {HidKey::Left, KeyCode::LeftArrow},   {HidKey::Right, KeyCode::RightArrow},
    {HidKey::W, KeyCode::W},              {HidKey::A, KeyCode::A},
    {HidKey::S, KeyCode::S},              {HidKey::D, KeyCode::D},
    {HidKey::Space, KeyCode::Space},      {HidKey::H, KeyCode::H},
    {HidKey::C, KeyCode::C},              {HidKey::Escape, KeyCode::Escape},
    {HidKey::Return, KeyCode::Enter},     {HidKey::KeypadEnter, KeyCode::Enter},
    {HidKey::F11, KeyCode::F11},          {HidKey::Tab, KeyCode::Tab},
    {HidKey::R, KeyCode::R},              {HidKey::M, KeyCode::M},
};

struct ButtonBinding {
  PadCode pad;
  GamepadButton button;
};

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
};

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

std::span<const NavKeyBinding> DeviceMapping::NavKeys() { return kNavKeys; }
std::span<const NavPadBinding> DeviceMapping::NavPads() { return kNavPads; }

std::optional<UiNav> DeviceMapping::NavForKey(KeyCode key, bool driving) {
  for (const NavKeyBinding& k : kNavKeys) {
    if (k.key == key) {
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
  std::vector<AxisBinding> axes = AxisMap::Default();
  for (AxisBinding& a : axes) {
    if (a.name != "Vertical") continue;
    AxisSource gas;
    gas.kind = AxisSource::Kind::Gamepad;
    gas.axis = GamepadAxis::RightTrigger;
    AxisSource brake = gas;
    brake.axis = GamepadAxis::LeftTrigger;
    brake.scale = -1;
    a.sources.push_back(gas);
    a.sources.push_back(brake);
  }
  return axes;
}

std::span<const KeyBinding> DeviceMapping::Keys() { return kKeys; }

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
  const float v = std::max(static_cast<float>(raw) / 32767.0f, -1.0f);
  switch (axis) {
    case GamepadAxis::LeftY:
    case GamepadAxis::RightY:
      return -v;  // the pad reports down as positive; the game reads up
    case GamepadAxis::LeftTrigger:
    case GamepadAxis::RightTrigger:
      return std::max(v, 0.0f);
    default:
      return v;
  }
}
