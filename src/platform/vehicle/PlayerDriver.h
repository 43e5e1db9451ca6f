// The player at the wheel: each frame it reads the "Vertical", "Horizontal" and "Handbrake"
// axes (keys and pad; the game puts the player's bindings on them) and the on-screen controls
// of the input mode, and gives them to the VehicleController on its object, exactly as the
// autopilot gives its own. Disable it, and whoever else drives feeds the controller instead.
#pragma once

#include "platform/Behaviour.h"

struct VehicleInput;

class PlayerDriver : public Behaviour {
 public:
  // What the player's devices ask for this frame.
  static VehicleInput ReadDevices();

 protected:
  // After the frame's input (phase 4): the fixed steps of the next frame drive with it.
  void Update() override;
  // Letting go: the pedals and the wheel come back to rest.
  void OnDisable() override;
};
