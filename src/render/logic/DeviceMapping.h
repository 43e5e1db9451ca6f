// From the window system's devices to the engine's input: which physical keys are the game's
// keys, which pad buttons and axes are which, and how raw pad values scale. Key codes are USB
// HID keyboard usages (what SDL's scancodes are), pad codes the standard game-controller
// layout; the front end checks at compile time that its library agrees.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <vector>

#include "platform/input/AxisMap.h"
#include "platform/input/InputTypes.h"
#include "render/logic/UiFocus.h"

// USB HID keyboard usages (page 0x07) of some keys the game reads (DeviceMapping::Keys has
// them all).
enum class HidKey : int {
  A = 4, C = 6, D = 7, H = 11, M = 16, R = 21, S = 22, W = 26,
  Return = 40, Escape = 41, Tab = 43, Space = 44, F11 = 68,
  Right = 79, Left = 80, Down = 81, Up = 82, KeypadEnter = 88,
};

// The standard game-controller buttons (south face button first).
enum class PadCode : int {
  South = 0, East = 1, West = 2, North = 3, Back = 4, Guide = 5, Start = 6, LeftStick = 7,
  RightStick = 8, LeftShoulder = 9, RightShoulder = 10, DpadUp = 11, DpadDown = 12,
  DpadLeft = 13, DpadRight = 14,
};

// The standard game-controller axes; sticks report y down, triggers 0 at rest.
enum class PadAxisCode : int { LeftX = 0, LeftY = 1, RightX = 2, RightY = 3, LeftTrigger = 4, RightTrigger = 5 };

struct KeyBinding {
  HidKey hid;
  KeyCode key;
};

// A key or pad button that works the menus (UiFocus). Keys that also drive (arrows, WASD,
// Space) work the menus only while no driving controls are on screen.
struct NavKeyBinding {
  KeyCode key;
  UiNav nav;
  bool drives;
};
struct NavPadBinding {
  GamepadButton button;
  UiNav nav;
};

class DeviceMapping {
 public:
  // Every physical key the game reads, with the game key it is.
  static std::span<const KeyBinding> Keys();
  // The game key of a physical key; nullopt for keys the game ignores.
  static std::optional<KeyCode> KeyFor(int hidUsage);
  // The game's pad button of a controller button; nullopt for buttons the game ignores.
  static std::optional<GamepadButton> ButtonFor(int padButton);
  // The game's pad axis of a controller axis; nullopt for unknown axes.
  static std::optional<GamepadAxis> AxisFor(int padAxis);
  // A raw controller value (-32768..32767) as the engine reads it: sticks -1..1 with up
  // positive, triggers 0..1.
  static float AxisValue(GamepadAxis axis, std::int16_t raw);

  // The menu command of a game key; nullopt when the key does not work the menus now.
  // `driving`: driving controls are on screen, so the keys that drive keep to driving.
  static std::optional<UiNav> NavForKey(KeyCode key, bool driving);
  // The menu command of a pad button, driving or not (the pad drives with sticks and triggers).
  static std::optional<UiNav> NavForPad(GamepadButton button);
  static std::span<const NavKeyBinding> NavKeys();
  static std::span<const NavPadBinding> NavPads();

  // The desktop's axes: the game's own, with the pad's triggers on "Vertical" (right
  // trigger throttle, left trigger brake), the stronger of them and the stick winning.
  static std::vector<AxisBinding> DesktopAxes();
};
