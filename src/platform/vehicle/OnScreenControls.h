// The on-screen driving controls: one set of widgets per input mode (VehicleInputMode), of
// which only the current mode's set shows. The front end drives the widgets from pointer
// input (a held pedal, a dragged wheel or stick); headless, tests and the autopilot set them
// directly. The player's vehicle adds what they say to its keyboard and gamepad input.
#pragma once

#include <array>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Signal.h"
#include "platform/Widget.h"

struct VehicleInput;

// One on-screen control. Pedals and turn buttons are held or not; the steering wheel gives
// its turn in `value.x` (-1..1, right positive); the joystick gives x steer and y pedal.
class DriveControl : public Widget {
 public:
  enum class Kind { Gas, Brake, Left, Right, Wheel, Stick, TiltHint };
  Kind kind = Kind::Gas;
  bool held = false;
  Vector2 value;  // -1..1 on each axis; the front end clamps, so do we

  // The turn a steering wheel of `degrees` shows: ±450 degrees is full lock.
  static constexpr float kWheelLockDegrees = 450.0f;
};

class OnScreenControls : public Behaviour {
 public:
  static Handle<OnScreenControls> instance;

  // The control of a mode by kind, or null when the mode has none of that kind.
  DriveControl* Control(int mode, DriveControl::Kind kind) const;
  // The widgets' object of a mode (shown while that mode is current).
  GameObject* ModeRoot(int mode) const;

  // Adds what the shown controls ask for to `input` (the vehicle calls it each step): pedals
  // and stick add to the throttle, turn buttons, wheel and stick to the steering.
  static void AddTo(VehicleInput& input);

  // Lets go of every control (the pause menu opens, the window loses focus).
  void ReleaseAll();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ShowMode(int mode);
  // A control of `mode`, under its root.
  DriveControl& Add(int mode, const char* name, DriveControl::Kind kind, float x, float y, float w, float h);

  std::array<Handle<GameObject>, 4> roots_;
  // Each mode's controls in the order they were made, kept so that a step's AddTo walks
  // them without collecting them from the hierarchy.
  std::array<std::vector<Handle<DriveControl>>, 4> controls_;
  ListenerId modeListener_ = 0;
};
