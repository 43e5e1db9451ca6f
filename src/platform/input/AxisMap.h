// The named axes as data: which keys, stick axes and pointer motions make up each one, and
// how they combine. The front end's tests check its key mapping against this table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputTypes.h"

// The names of the game's axes (AxisMap::Default), for every reader of Input::GetAxis and
// whoever changes an axis' sources.
namespace AxisNames {
inline constexpr std::string_view Horizontal = "Horizontal";  // steering: left -1, right 1
inline constexpr std::string_view Vertical = "Vertical";      // pedals: brake -1, throttle 1
inline constexpr std::string_view Handbrake = "Handbrake";    // 0 or 1
inline constexpr std::string_view MouseX = "Mouse X";
inline constexpr std::string_view MouseY = "Mouse Y";
inline constexpr std::string_view MouseScrollWheel = "Mouse ScrollWheel";
}  // namespace AxisNames

// One thing that moves an axis.
struct AxisSource {
  enum class Kind {
    Keys,         // `negative` held reads -1, `positive` +1, both or neither 0
    PadButtons,   // the same with the pad's buttons `negativeButton` and `positiveButton`
    Gamepad,      // a stick or trigger, after the binding's dead zone, times `scale`
    PointerX,     // pointer motion this frame, pixels right x `scale`
    PointerY,     // pointer motion this frame, pixels up x `scale`
    ScrollWheel,  // wheel notches this frame x `scale`
  };
  Kind kind = Kind::Keys;
  KeyCode negative = KeyCode::Count;
  KeyCode positive = KeyCode::Count;
  GamepadButton negativeButton = GamepadButton::Count;
  GamepadButton positiveButton = GamepadButton::Count;
  GamepadAxis axis = GamepadAxis::Count;
  float scale = 1;

  static AxisSource KeyPair(KeyCode negative, KeyCode positive);
  static AxisSource ButtonPair(GamepadButton negative, GamepadButton positive);
};

// A named axis. Its value is the value of the source that moves it most this frame (the
// first listed on a tie), so arrows, WASD and the stick never add up past full.
struct AxisBinding {
  std::string name;
  std::vector<AxisSource> sources;
  // Key sources ease in and out instead of jumping: towards the held direction at
  // `sensitivity` units a second, back to rest at `gravity`; with `snap`, pressing the
  // opposite way starts from 0. `sensitivity` 0 means raw keys (no easing); `gravity` 0
  // lets go at once. Easing runs on real time, so it works in the pause menu too.
  float sensitivity = 0;  // [units/s, >= 0]
  float gravity = 0;      // [units/s, >= 0]
  bool snap = false;
  float deadZone = 0;     // gamepad values below this read 0; the rest is rescaled to [0, 1] [0..1)
};

class AxisMap {
 public:
  // The game's axes: "Horizontal", "Vertical" (arrows, WASD, left stick; keys eased at 3/s
  // with snap), "Handbrake" (Space, raw), "Mouse X", "Mouse Y" (0.1 per pixel; the right stick adds 1.0), "Mouse ScrollWheel"
  // (0.1 per notch).
  static const std::vector<AxisBinding>& Default();

  // The unsmoothed value of `binding` from one frame of devices: keys read -1, 0 or 1.
  static float Raw(const AxisBinding& binding, const InputState& state);
  // The key and pad-button sources only, unsmoothed: -1, 0 or 1.
  static float RawKeys(const AxisBinding& binding, const InputState& state);
  // The analog sources only (gamepad, pointer, wheel).
  static float Analog(const AxisBinding& binding, const InputState& state);
  // Moves an eased key value one frame of `dtSeconds` towards `target` (-1, 0 or 1).
  static float Ease(const AxisBinding& binding, float current, float target, float dtSeconds);
  // The axis from an eased key value and this frame's analog sources.
  static float Combine(float keys, float analog);
};
