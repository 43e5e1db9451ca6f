// Lifts a paraglider's wing once the car towing it goes faster than 5 m/s.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/animation/Animator.h"
#include "platform/characters/CarMotor.h"

class Paraglider : public Behaviour {
 public:
  Handle<Animator> paraglider;
  Handle<CarMotor> carMotor;  // found at start on this object

  static constexpr float kRiseSpeed = 5.0f;

 protected:
  void Start() override;
  void Update() override;
};
