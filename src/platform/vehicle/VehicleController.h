// A drivable vehicle on Bullet's raycast vehicle: the chassis is the Rigidbody on the same
// object (its colliders are the body), the wheels are suspension rays. Each fixed step it
// turns the driver's pedals and steering into engine force, brakes and wheel angles.
//
// Who drives: its one active driver (VehicleDriver.h), asked at the start of every fixed step;
// SetDriver seats another in its place, and with none the pedals and the wheel rest. The
// player's PlayerDriver, the autopilot's route driver and a test's HeldDriver are drivers of
// the same kind. A kinematic chassis (frozen by the mission) takes the wheels out of the world
// until it is released, so a frozen bus neither sinks nor is pushed; its driver is still asked.
//
// Pedals: "Vertical" up is throttle; down brakes while the bus rolls forward and, once it is
// nearly stopped, drives it backward (gear -1). VehicleInput::brake brakes alone and never
// reverses. Below 0.4 m/s, held brakes, the handbrake or no pedal at all set the parking
// brake (every wheel fully braked), so a standing bus neither creeps nor rolls away.
//
// Engine: the full `engineForceN` up to 3 m/s, then constant power (that force times 3 m/s),
// and a governor that fades it out over the last 3 km/h below `topSpeedKmh` (15 km/h in
// reverse). Air drag and rolling resistance are ours: Bullet's vehicle has neither. The
// wheels are stepped before Bullet integrates (PhysicsWorld::AddPreStepAction), so the
// chassis' velocity reads the speed it really moves at.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/vehicle/VehicleDriver.h"

class PhysicsWorld;
class btRaycastVehicle;
class btVehicleRaycaster;
class Rigidbody;

// The designer's numbers for one vehicle (buses.json gives them per bus).
struct VehicleTuning {
  float massKg = 12000;
  float topSpeedKmh = 80;
  float engineForceN = 32000;  // at the driven wheels, from rest
  float brakeForceN = 45000;   // all wheels together
  float maxSteerDegrees = 35;    // full lock, at town speeds
  float cornerAccelMs2 = 5.0f;   // above town speeds the lock eases so a full-lock turn pulls this, m/s²
  float engineBrakeMs2 = 1.0f; // slowing in gear with no pedal (engine and retarder), m/s²
  float wheelbaseM = 6.0f;
  float trackM = 2.1f;
  float wheelRadiusM = 0.5f;
  float grip = 1.1f;              // tyre friction coefficient
  float centerOfMassHeightM = 0.9f;  // above the ground at rest
  float suspensionTravelM = 0.25f;
};

class VehicleController : public Behaviour {
 public:
  VehicleController();
  ~VehicleController() override;

  VehicleTuning Tuning;           // read when the controller starts

  // Seats `driver` at the wheel in place of the one there (null: nobody, the controls at rest).
  // Shared: a driver lives while this bus or anyone else still holds it.
  void SetDriver(std::shared_ptr<VehicleDriver> driver) { driver_ = std::move(driver); }
  const std::shared_ptr<VehicleDriver>& Driver() const { return driver_; }
  // What the driver gave at the last fixed step.
  const VehicleInput& CurrentInput() const { return input_; }

  // Signed speed along the chassis' forward axis, m/s; and its size in km/h.
  float ForwardSpeed() const;
  float SpeedKmh() const;
  int Gear() const { return gear_; }  // -1 reverse, 0 neutral, 1..5 forward
  // Engine speed 0..1 within its range (idle 0.2), for the engine hum's pitch.
  float EngineSpeed() const { return engineSpeed_; }
  // The front wheels' angle, degrees (positive right), as the steering wheel shows it.
  float SteerAngleDegrees() const { return steerDegrees_; }
  // Driven this step: on the ground with at least one wheel.
  bool Grounded() const;

  // Wheels for drawing: count, radius and world pose (spin included).
  int WheelCount() const;
  float WheelRadius() const { return Tuning.wheelRadiusM; }
  void WheelPose(int index, Vector3* position, Quaternion* rotation) const;

  // The speed-dependent steering limit, degrees: full lock at rest, a third of it at top speed.
  float SteerLimitDegrees(float speedKmh) const;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;

 private:
  void Build();
  void Step(float dt);
  void SetInWorld(bool in);

  Rigidbody* body_ = nullptr;
  std::unique_ptr<btVehicleRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  bool inWorld_ = false;
  PhysicsWorld* world_ = nullptr;  // the world it was added to
  std::shared_ptr<VehicleDriver> driver_;
  VehicleInput input_;
  int gear_ = 0;
  float engineSpeed_ = 0.2f;
  float steerDegrees_ = 0;
};
