/*
 * Reads the axes into a fresh VehicleInput first, because OnScreenControls::AddTo adds to the
 * throttle and steering it finds there, then clamps them.
 */
#include "platform/vehicle/PlayerDriver.h"

#include "platform/input/Input.h"
#include "platform/vehicle/OnScreenControls.h"

VehicleInput PlayerDriver::ReadDevices() {
  VehicleInput in;
  in.throttle = Input::GetAxis(AxisNames::Vertical);
  in.steer = Input::GetAxis(AxisNames::Horizontal);
  in.handbrake = Input::GetAxisRaw(AxisNames::Handbrake) > 0.5f;
  OnScreenControls::AddTo(in);
  return in;
}

VehicleInput PlayerDriver::Drive(const VehicleController&) { return ReadDevices(); }
