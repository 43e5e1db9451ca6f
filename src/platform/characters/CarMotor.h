// A simple car's motor: its speed in metres per second, read by animations that react to it.
#pragma once

#include "platform/Component.h"

class CarMotor : public Component {
 public:
  float Speed() const { return speed_; }  // m/s
  void SetSpeed(float metresPerSecond) { speed_ = metresPerSecond; }

 private:
  float speed_ = 0;
};
