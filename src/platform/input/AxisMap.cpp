/*
 * Turns one frame of device state into the value of a named axis. Raw splits the work into RawKeys
 * for keys and pad buttons and Analog for sticks, pointer and wheel, then joins the two with
 * Combine. Ease stands apart, so a caller can smooth the key part over several frames and pass it
 * to Combine with an unsmoothed analog part. Nothing here keeps state between calls: the caller
 * holds the eased value.
 */
#include "platform/input/AxisMap.h"

#include <cmath>

namespace {

// Rescales what lies past the dead zone so the value starts from 0 instead of jumping: with a zone
// of 0.15, 0.575 gives 0.425 / 0.85 = 0.5. NaN needs its own test, since it fails `m <= deadZone`
// and std::min would then return 1, a full push.
float DeadZoned(float v, float deadZone) {
  const float m = std::fabs(v);
  if (std::isnan(v) || m <= deadZone) return 0;
  const float scaled = std::min(1.0f, (m - deadZone) / (1.0f - deadZone));
  return v < 0 ? -scaled : scaled;
}

// Largest magnitude wins; the earlier one on a tie.
float Stronger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

AxisSource Keys(KeyCode negative, KeyCode positive) { return AxisSource::KeyPair(negative, positive); }
AxisSource Pad(GamepadAxis axis, float scale = 1) {
  AxisSource s;
  s.kind = AxisSource::Kind::Gamepad;
  s.axis = axis;
  s.scale = scale;
  return s;
}
AxisSource Motion(AxisSource::Kind kind, float scale) {
  AxisSource s;
  s.kind = kind;
  s.scale = scale;
  return s;
}

// Keys ease like a car's steering: full lock in a third of a second.
AxisBinding Driving(std::string name, std::vector<AxisSource> sources) {
  AxisBinding b{std::move(name), std::move(sources)};
  b.sensitivity = 3;
  b.gravity = 3;
  b.snap = true;
  b.deadZone = 0.15f;
  return b;
}
AxisBinding Pointer(std::string name, std::vector<AxisSource> sources) {
  AxisBinding b{std::move(name), std::move(sources)};
  b.deadZone = 0.15f;
  return b;
}

}  // namespace

AxisSource AxisSource::KeyPair(KeyCode negative, KeyCode positive) {
  AxisSource s;
  s.kind = Kind::Keys;
  s.negative = negative;
  s.positive = positive;
  return s;
}

AxisSource AxisSource::ButtonPair(GamepadButton negative, GamepadButton positive) {
  AxisSource s;
  s.kind = Kind::PadButtons;
  s.negativeButton = negative;
  s.positiveButton = positive;
  return s;
}

// The table is built on the first call and shared by reference afterwards.
const std::vector<AxisBinding>& AxisMap::Default() {
  static const std::vector<AxisBinding> axes = {
      Driving(std::string(AxisNames::Horizontal), {Keys(KeyCode::LeftArrow, KeyCode::RightArrow), Keys(KeyCode::A, KeyCode::D),
                             Pad(GamepadAxis::LeftX)}),
      Driving(std::string(AxisNames::Vertical), {Keys(KeyCode::DownArrow, KeyCode::UpArrow), Keys(KeyCode::S, KeyCode::W),
                           Pad(GamepadAxis::LeftY)}),
      // 0.1 per pixel: a brisk 10-pixel flick reads 1. The right stick looks around at most as
      // fast as that flick.
      AxisBinding{std::string(AxisNames::Handbrake), {Keys(KeyCode::Count, KeyCode::Space)}},
      Pointer(std::string(AxisNames::MouseX), {Motion(AxisSource::Kind::PointerX, 0.1f), Pad(GamepadAxis::RightX)}),
      Pointer(std::string(AxisNames::MouseY), {Motion(AxisSource::Kind::PointerY, 0.1f), Pad(GamepadAxis::RightY)}),
      Pointer(std::string(AxisNames::MouseScrollWheel), {Motion(AxisSource::Kind::ScrollWheel, 0.1f)}),
  };
  return axes;
}

float AxisMap::RawKeys(const AxisBinding& binding, const InputState& state) {
  float v = 0;
  for (const AxisSource& s : binding.sources) {
    bool neg = false, pos = false;
    if (s.kind == AxisSource::Kind::Keys) {
      // Count marks a missing half of the pair, as in the handbrake, which has no negative key.
      neg = s.negative != KeyCode::Count && state.Key(s.negative);
      pos = s.positive != KeyCode::Count && state.Key(s.positive);
    } else if (s.kind == AxisSource::Kind::PadButtons && state.gamepadConnected) {
      neg = state.Button(s.negativeButton);
      pos = state.Button(s.positiveButton);
    } else {
      // Pad buttons land here too while no pad is connected.
      continue;
    }
    // Both halves held cancel to 0, which cannot displace another pair. With LeftArrow and D held,
    // -1 and 1 tie and the pair listed first wins, giving -1.
    v = Stronger(v, static_cast<float>(pos) - static_cast<float>(neg));
  }
  return v;
}

float AxisMap::Analog(const AxisBinding& binding, const InputState& state) {
  float v = 0;
  for (const AxisSource& s : binding.sources) {
    switch (s.kind) {
      case AxisSource::Kind::Keys:
      case AxisSource::Kind::PadButtons: break;
      case AxisSource::Kind::Gamepad:
        if (state.gamepadConnected && s.axis != GamepadAxis::Count) {
          // The dead zone applies to gamepad axes alone, and before the scale.
          v = Stronger(v, DeadZoned(state.Axis(s.axis), binding.deadZone) * s.scale);
        }
        break;
      case AxisSource::Kind::PointerX: v = Stronger(v, state.pointerDelta.x * s.scale); break;
      // Negated because the delta counts y downwards: 10 pixels up is -10, which at scale 0.1
      // reads 1.
      case AxisSource::Kind::PointerY: v = Stronger(v, -state.pointerDelta.y * s.scale); break;
      case AxisSource::Kind::ScrollWheel: v = Stronger(v, state.scroll * s.scale); break;
    }
  }
  return v;
}

float AxisMap::Raw(const AxisBinding& binding, const InputState& state) {
  return Combine(RawKeys(binding, state), Analog(binding, state));
}

// Keys go first, so they win a tie against the analog side.
float AxisMap::Combine(float keys, float analog) { return Stronger(keys, analog); }

float AxisMap::Ease(const AxisBinding& binding, float current, float target, float dtSeconds) {
  if (binding.sensitivity <= 0) return target;
  // Example with snap and both rates at 3: current -0.6, target 1 and 0.1 s restart from 0 and
  // return 0.3, where easing alone would return -0.3.
  if (binding.snap && target != 0 && current * target < 0) current = 0;
  const float rate = target != 0 ? binding.sensitivity : binding.gravity;
  if (rate <= 0) return target;
  const float step = rate * dtSeconds;
  // Landing on the target once it is within a step keeps the value from swinging around it.
  if (std::fabs(target - current) <= step) return target;
  return current + (target > current ? step : -step);
}
