// The on-screen driving controls' input mode, one setting for the whole package: every
// vehicle's controls and the front end that draws them read it.
#pragma once

#include "platform/Signal.h"

class VehicleInputMode {
 public:
  static constexpr int kTouchButtons = 0;   // pedals and left / right buttons
  static constexpr int kTilt = 1;           // steering by tilting the device (arrow keys on a desktop)
  static constexpr int kSteeringWheel = 2;  // a wheel dragged round with the pointer
  static constexpr int kJoystick = 3;       // one stick: up / down pedals, left / right steers
  static constexpr int kCount = 4;

  // A mode outside 0..3 logs an error and leaves the mode as it is.
  static void Set(int mode);
  static int Get();
  // Raised after the mode changed.
  static Signal<int>& Changed();
};
