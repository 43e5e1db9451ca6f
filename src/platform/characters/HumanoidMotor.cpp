#include "platform/characters/HumanoidMotor.h"

#include <algorithm>
#include <cmath>

#include "platform/Time.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {
constexpr float kFeetLiftM = 0.1f;
}  // namespace

void HumanoidMotor::Awake() {
  if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetFreezeRotation(true);
}

void HumanoidMotor::Move(Vector3 velocity, bool crouch, bool jump) {
  velocity.y = 0;
  if (!std::isfinite(velocity.x) || !std::isfinite(velocity.z)) velocity = Vector3::Zero();
  float speed = velocity.Magnitude();
  if (speed > maxSpeed) velocity = velocity * (maxSpeed / speed);
  desired_ = velocity;
  crouch_ = crouch;
  jump_ = jump;
}

void HumanoidMotor::FixedUpdate() {
  Transform& t = GetTransform();
  // Only a motor that moves its body needs it (a search of the components).
  Rigidbody* body = movesBody ? GetComponent<Rigidbody>() : nullptr;
  // Down from a little above the feet, so a foot sunk a few millimetres into the ground still
  // finds it. Characters stand on the ground, never on other people or on their own body.
  const Vector3 from = t.Position() + Vector3(0, kFeetLiftM, 0);
  const Vector3 to = from - Vector3(0, kFeetLiftM + std::max(0.0f, groundCheckDistance), 0);
  const std::uint32_t ground = Layers::kDefaultRaycastLayers & ~Layers::Mask(Layers::kPedestrian);
  // A body carried by its agent stays on the walkable mesh: no ray needed.
  grounded_ = !movesBody || PhysicsWorld::Get().CastSegment(from, to, ground, false, body, nullptr);
  forwardAmount_ = maxSpeed > 0 ? desired_.Magnitude() / maxSpeed : 0;
  if (desired_.SqrMagnitude() > 1e-4f && !(turned_ && desired_ == facedPace_ && t.Rotation() == faced_)) {
    Quaternion want = Quaternion::LookRotation(desired_.Normalized(), Vector3::Up());
    float angle = Quaternion::Angle(t.Rotation(), want);
    float step = turnSpeedDegrees * Time::DeltaTime();
    turned_ = angle <= step;
    t.SetRotation(turned_ ? want : Quaternion::Slerp(t.Rotation(), want, step / angle));
    facedPace_ = desired_;
    faced_ = t.Rotation();
  }
  if (!movesBody) {
    jump_ = false;
    return;
  }
  if (!body || body->IsKinematic()) {
    // No body, or one held kinematic: slide the transform itself. It cannot jump.
    t.SetPosition(t.Position() + desired_ * Time::DeltaTime());
    jump_ = false;
    return;
  }
  Vector3 v = body->Velocity();
  if (grounded_) {
    v.x = desired_.x;
    v.z = desired_.z;
    if (jump_ && !crouch_) v.y = jumpSpeed;
  }
  body->SetVelocity(v);
  jump_ = false;
}
