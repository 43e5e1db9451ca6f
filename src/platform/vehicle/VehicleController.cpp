#include "platform/vehicle/VehicleController.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr float kGravity = 9.81f;
constexpr float kSuspensionRestM = 0.35f;
constexpr float kStiffness = 30.0f;  // per kilogram of chassis: sag = g / (wheels * stiffness)
constexpr float kReverseTopKmh = 15.0f;
// The engine gives its full force up to this speed, then its power (force times this speed)
// shared out over the speed: a loaded bus pulls hard away from a stop and gathers speed
// slowly after.
constexpr float kPowerKneeMs = 3.0f;
// The governor fades the engine out over the last few km/h below the top speed.
constexpr float kGovernorKmh = 3.0f;
constexpr float kHoldSpeed = 0.4f;   // m/s: below this, held brakes set the parking brake
constexpr float kSteerRateDegreesPerS = 120.0f;  // how fast the wheels turn to the asked lock
constexpr float kEngineBrakeFadeMs = 1.5f;        // the engine's hold fades out below this speed
constexpr float kAirDensity = 1.2f;  // kg/m³
constexpr float kDragAreaM2 = 6.0f;  // drag coefficient times frontal area of a bus
constexpr float kRollingResistance = 0.01f;  // share of the weight
constexpr float kRollingFadeMs = 0.5f;
constexpr int kForwardGears = 5;

// What the wheel rays may stand on: everything solid but people (whom the chassis hits).
constexpr std::uint32_t kWheelMask = Layers::kDefaultRaycastLayers & ~Layers::Mask(Layers::kPedestrian);

// The wheels' rays through the game's own world query, so they skip triggers, people and
// the chassis itself.
class WheelRays final : public btVehicleRaycaster {
 public:
  explicit WheelRays(const btCollisionObject* chassis) : chassis_(chassis) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    RaycastHit hit;
    if (!PhysicsWorld::Get().CastSegmentNow(FromBt(from), FromBt(to), kWheelMask, false, chassis_, &hit)) {
      return nullptr;
    }
    const float length = (to - from).length();
    result.m_hitPointInWorld = ToBt(hit.point);
    result.m_hitNormalInWorld = ToBt(hit.normal);
    result.m_distFraction = length > 0 ? hit.distance / length : 0;
    // Bullet's vehicle treats every ground as fixed; any non-null answer means "hit".
    return hit.collider;
  }

 private:
  const btCollisionObject* chassis_;
};

// The share of the engine's full force at `speedMs` (size, m/s) under a governor at `topKmh`.
float EngineShare(float speedMs, float topKmh) {
  const float power = std::min(1.0f, kPowerKneeMs / std::max(speedMs, 1e-3f));
  const float governor = std::clamp((topKmh - speedMs * 3.6f) / kGovernorKmh, 0.0f, 1.0f);
  return power * governor;
}

float Clamp1(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

}  // namespace

VehicleController::VehicleController() = default;

VehicleController::~VehicleController() { SetInWorld(false); }

void VehicleController::Awake() {
  body_ = GetComponent<Rigidbody>();
  if (!body_) Debug::LogError("vehicle: " + GetGameObject().Name() + " has no Rigidbody; it cannot drive");
}

void VehicleController::Start() { Build(); }

void VehicleController::Build() {
  if (!body_ || vehicle_) return;
  const VehicleTuning& s = Tuning;
  body_->SetMass(s.massKg);
  body_->SetCenterOfMass({0, s.centerOfMassHeightM, 0});
  body_->SetSleepingAllowed(false);
  body_->SetAngularDrag(0.05f);

  raycaster_ = std::make_unique<WheelRays>(&body_->BulletBody());
  btRaycastVehicle::btVehicleTuning tuning;
  vehicle_ = std::make_unique<btRaycastVehicle>(tuning, &body_->BulletBody(), raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);  // right x, up y, forward z

  const float sag = kGravity / (4.0f * kStiffness);
  // The object's origin is on the ground under the middle of the bus; Bullet's wheel points
  // are measured from the centre of mass.
  const float connectionY = s.wheelRadiusM + kSuspensionRestM - sag - s.centerOfMassHeightM;
  const float halfTrack = s.trackM * 0.5f;
  const float halfBase = s.wheelbaseM * 0.5f;
  const float criticalDamping = 2.0f * std::sqrt(kStiffness / 4.0f);
  for (int i = 0; i < 4; ++i) {
    const bool front = i < 2;
    const float x = (i % 2 == 0) ? -halfTrack : halfTrack;
    const float z = front ? halfBase : -halfBase;
    btWheelInfo& w = vehicle_->addWheel(btVector3(x, connectionY, z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                        kSuspensionRestM, s.wheelRadiusM, tuning, front);
    w.m_suspensionStiffness = kStiffness;
    w.m_wheelsDampingCompression = 0.6f * criticalDamping;
    w.m_wheelsDampingRelaxation = 0.8f * criticalDamping;
    w.m_frictionSlip = s.grip;
    // Side forces act near the centre of mass: a bus leans in a hard turn but does not roll.
    w.m_rollInfluence = 0.08f;
    w.m_maxSuspensionTravelCm = s.suspensionTravelM * 100.0f;
    w.m_maxSuspensionForce = s.massKg * kGravity;  // one wheel may carry the whole bus
  }
  SetInWorld(IsActiveAndEnabled() && body_->IsInWorld() && !body_->IsKinematic());
}

void VehicleController::OnEnable() {
  if (vehicle_ && body_ && body_->IsInWorld() && !body_->IsKinematic()) SetInWorld(true);
}

void VehicleController::OnDisable() { SetInWorld(false); }

void VehicleController::OnDestroy() { SetInWorld(false); }

void VehicleController::SetInWorld(bool in) {
  if (!vehicle_ || in == inWorld_) return;
  if (in) {
    world_ = &PhysicsWorld::Get();
    world_->AddPreStepAction(*vehicle_);
    vehicle_->resetSuspension();
  } else if (world_) {
    world_->RemovePreStepAction(*vehicle_);
    world_ = nullptr;
  }
  inWorld_ = in;
}

float VehicleController::ForwardSpeed() const {
  if (!body_) return 0;
  const Vector3 forward = body_->Rotation() * Vector3::Forward();
  return Vector3::Dot(body_->Velocity(), forward);
}

float VehicleController::SpeedKmh() const { return std::fabs(ForwardSpeed()) * 3.6f; }

bool VehicleController::Grounded() const {
  if (!vehicle_ || !inWorld_) return false;
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    if (vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact) return true;
  }
  return false;
}

int VehicleController::WheelCount() const { return vehicle_ ? vehicle_->getNumWheels() : 0; }

void VehicleController::WheelPose(int index, Vector3* position, Quaternion* rotation) const {
  if (!vehicle_ || index < 0 || index >= vehicle_->getNumWheels()) return;
  vehicle_->updateWheelTransform(index, false);
  const btTransform& t = vehicle_->getWheelInfo(index).m_worldTransform;
  if (position) *position = FromBt(t.getOrigin());
  if (rotation) *rotation = FromBt(t.getRotation());
}

float VehicleController::SteerLimitDegrees(float speedKmh) const {
  // The whole lock through town speeds, where corners are taken; above them the lock that turns
  // the bus on a circle pulling `cornerAccelMs2` sideways (v² / r, with r = wheelbase / tan of
  // the lock), so a bus at speed neither slides nor tips.
  const float v = std::fabs(speedKmh) / 3.6f;
  if (v < 0.1f) return Tuning.maxSteerDegrees;
  const float eased = std::atan(Tuning.wheelbaseM * std::max(0.1f, Tuning.cornerAccelMs2) / (v * v)) * 57.29578f;
  return std::min(Tuning.maxSteerDegrees, eased);
}

void VehicleController::FixedUpdate() {
  if (!body_) return;
  if (!vehicle_) Build();
  // Held for the call, so a driver that seats another in its place is not destroyed in it.
  if (const std::shared_ptr<VehicleDriver> driver = driver_) {
    input_ = driver->Drive(*this);
  } else {
    input_ = VehicleInput{};
  }
  const bool drivable = body_->IsInWorld() && !body_->IsKinematic();
  SetInWorld(drivable);
  if (drivable) Step(Time::FixedDeltaTime());
}

void VehicleController::Step(float dt) {
  const VehicleTuning& s = Tuning;
  const float speed = ForwardSpeed();
  const float kmh = std::fabs(speed) * 3.6f;
  const float throttle = Clamp1(input_.throttle);
  const float steer = Clamp1(input_.steer);

  // Pedals: the same pedal brakes against the motion and drives once nearly stopped.
  float engine = 0;
  float brake = 0;
  if (throttle > 0) {
    if (speed < -1.0f) {
      brake = throttle;
    } else {
      engine = throttle * EngineShare(std::fabs(speed), s.topSpeedKmh);
      gear_ = 1 + std::min(kForwardGears - 1, static_cast<int>(kmh / (s.topSpeedKmh / kForwardGears)));
    }
  } else if (throttle < 0) {
    if (speed > 1.0f) {
      brake = -throttle;
    } else {
      engine = throttle * EngineShare(std::fabs(speed), kReverseTopKmh);
      gear_ = -1;
    }
  } else if (kmh < 1.0f) {
    gear_ = 0;
  }

  // Engine speed for the hum: within the gear's band, revving a little with the pedal.
  const float band = s.topSpeedKmh / kForwardGears;
  float rpm = 0.2f;
  if (gear_ > 0) {
    const float within = std::clamp((kmh - band * static_cast<float>(gear_ - 1)) / band, 0.0f, 1.0f);
    rpm = 0.3f + 0.7f * within;
  } else if (gear_ < 0) {
    rpm = 0.3f + 0.7f * std::clamp(kmh / kReverseTopKmh, 0.0f, 1.0f);
  }
  rpm = std::max(rpm, 0.2f + 0.3f * std::fabs(throttle));
  engineSpeed_ += (rpm - engineSpeed_) * std::min(1.0f, dt * 6.0f);

  // Steering: eased, and less lock the faster the bus goes.
  const float target = steer * SteerLimitDegrees(kmh);
  const float rate = kSteerRateDegreesPerS * dt;  // degrees a step at most
  steerDegrees_ += std::clamp(target - steerDegrees_, -rate, rate);
  const float steerRad = steerDegrees_ * 3.14159265f / 180.0f;

  // The brake pedal alone brakes whichever way the bus rolls.
  brake = std::max(brake, std::isfinite(input_.brake) ? std::clamp(input_.brake, 0.0f, 1.0f) : 0.0f);
  // A bus at a near stop with the brakes held, or with no pedal at all, has its parking
  // brake on: all four wheels fully braked, so it neither creeps nor rolls away.
  const bool parked = (brake > 0.1f || input_.handbrake || throttle == 0) &&
                      std::fabs(speed) < kHoldSpeed;
  if (parked) brake = 1;

  // Bullet's brake value is the largest rolling impulse one wheel gives in one step.
  const float wheelBrake = s.brakeForceN * dt / 4.0f;
  const float wheelEngine = s.engineForceN * engine / 2.0f;  // rear-wheel drive
  for (int i = 0; i < 4; ++i) {
    const bool front = i < 2;
    vehicle_->setSteeringValue(front ? steerRad : 0.0f, i);
    vehicle_->applyEngineForce(front ? 0.0f : wheelEngine, i);
    float b = brake * wheelBrake;
    if (input_.handbrake && !front) b = wheelBrake;
    vehicle_->setBrake(b, i);
  }

  // Air drag along the motion; rolling resistance against the rolling, on the ground only,
  // fading out at a crawl so it never pushes a standing bus about.
  const Vector3 v = body_->Velocity();
  const float vSize = v.Magnitude();
  if (vSize > 0.01f) body_->AddForce(v * (-0.5f * kAirDensity * kDragAreaM2 * vSize));
  if (Grounded()) {
    const float share = std::clamp(speed / kRollingFadeMs, -1.0f, 1.0f);
    body_->AddForce(body_->Rotation() * Vector3::Forward() * (-share * kRollingResistance * s.massKg * kGravity));
    // Engine braking: in gear with no pedal the engine and the retarder hold the bus back, as
    // a real one slows when the driver lets go; fading out at a crawl, where the parking brake
    // takes over.
    if (throttle == 0 && brake == 0 && !input_.handbrake) {
      const float hold = std::clamp(speed / kEngineBrakeFadeMs, -1.0f, 1.0f);
      body_->AddForce(body_->Rotation() * Vector3::Forward() * (-hold * std::max(0.0f, s.engineBrakeMs2) * s.massKg));
    }
  }
}
