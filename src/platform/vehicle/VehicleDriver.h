// Who sits at a vehicle's wheel. A VehicleController has one active driver and asks it, at
// every fixed step, what to do with the pedals and the wheel; whatever drives (the player's
// devices, a route follower, a replay of recorded steps, a test) is a driver of this kind and
// reaches the controller only through that question.
#pragma once

class VehicleController;

// What the driver asks for this step.
struct VehicleInput {
  float throttle = 0;  // -1..1: positive forward, negative brake then reverse
  float steer = 0;     // -1..1: positive turns right
  float brake = 0;     // 0..1: the brakes alone, whichever way the bus rolls; never reverses
  bool handbrake = false;
};

class VehicleDriver {
 public:
  virtual ~VehicleDriver() = default;

  // What this driver asks of `vehicle` for the coming fixed step, from what the vehicle (its
  // pose, speed, tuning) and the world around it show. Called by the vehicle's controller once
  // a fixed step (50 a second, so not in a frame without a step, twice in a frame with two)
  // while this is its driver, frozen vehicle included, at the frame's game time.
  virtual VehicleInput Drive(const VehicleController& vehicle) = 0;
};

// A driver that gives what it was last told, step after step: for a driver that decides
// elsewhere, and for tests.
class HeldDriver final : public VehicleDriver {
 public:
  VehicleInput input;

  VehicleInput Drive(const VehicleController&) override { return input; }
};
