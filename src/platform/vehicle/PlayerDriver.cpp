/*
 * Merges the axes and the on-screen controls into one VehicleInput and hands it to the controller
 * on the same object.
 */
#include "platform/vehicle/PlayerDriver.h"

#include "platform/GameObject.h"
#include "platform/input/Input.h"
#include "platform/vehicle/OnScreenControls.h"
#include "platform/vehicle/VehicleController.h"

VehicleInput PlayerDriver::ReadDevices() {
  VehicleInput in;
  in.throttle = Input::GetAxis("Vertical");
  in.steer = Input::GetAxis("Horizontal");
  in.handbrake = Input::GetAxisRaw("Handbrake") > 0.5f;
  // Comes last because it adds to the axis values; Drive clamps the sum to -1..1.
  OnScreenControls::AddTo(in);
  return in;
}

void PlayerDriver::Update() {
  if (VehicleController* vehicle = GetComponent<VehicleController>()) vehicle->SetInput(ReadDevices());
}

void PlayerDriver::OnDisable() {
  if (VehicleController* vehicle = GetComponent<VehicleController>()) vehicle->SetInput(VehicleInput{});
}
