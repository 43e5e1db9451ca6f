// The test's hand on a vehicle's controls: a HeldDriver seated in the vehicle's one driver seat
// (in place of whoever sat there, the player included) and told what to give at every step.
#pragma once

#include <memory>

#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleDriver.h"

// Seats a HeldDriver on `vehicle` unless one sits there already, and has it give `input` from
// the next fixed step on.
inline void HoldInput(VehicleController& vehicle, const VehicleInput& input) {
  std::shared_ptr<HeldDriver> held = std::dynamic_pointer_cast<HeldDriver>(vehicle.Driver());
  if (!held) {
    held = std::make_shared<HeldDriver>();
    vehicle.SetDriver(held);
  }
  held->input = input;
}
