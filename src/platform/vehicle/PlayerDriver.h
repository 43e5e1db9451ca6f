// The player at the wheel: at each fixed step it reads the "Vertical", "Horizontal" and
// "Handbrake" axes (keys and pad; the game puts the player's bindings on them) and the
// on-screen controls of the input mode. The bus template seats one on every drivable bus;
// while another driver sits in its place the player's devices move nothing.
#pragma once

#include "platform/vehicle/VehicleDriver.h"

class PlayerDriver final : public VehicleDriver {
 public:
  // What the player's devices ask for now (as the last frame's input left them).
  static VehicleInput ReadDevices();

  VehicleInput Drive(const VehicleController& vehicle) override;
};
