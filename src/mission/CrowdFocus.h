// Keeps the pedestrians near the player's bus walking every frame and lets the far ones take
// turns: the crowd's focus follows the bus.
#pragma once

#include "platform/Behaviour.h"

class CrowdFocus : public Behaviour {
 public:
  float radius = 90.0f;  // metres around the bus that walk every frame

 protected:
  void Update() override;
  void OnDisable() override;
};
