// The engine hum of a vehicle: its AudioSource's clip (the scene gives it) looping, its pitch
// following the engine speed.
#pragma once

#include "platform/Behaviour.h"

class EngineSound : public Behaviour {
 public:
  float idlePitch = 0.6f;  // at idle engine speed
  float topPitch = 1.8f;   // at full engine speed

 protected:
  void Start() override;
  void Update() override;
};
