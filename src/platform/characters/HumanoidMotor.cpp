#include "platform/characters/HumanoidMotor.h"

#include <algorithm>
#include <cmath>

#include "platform/Time.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"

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
  Rigidbody* body = GetComponent<Rigidbody>();
  Vector3 feet = t.Position() + Vector3(0, 0.1f, 0);
  RaycastHit hit;
  // Characters stand on the ground, never on each other or on themselves.
  const std::uint32_t ground = Layers::kDefaultRaycastLayers & ~Layers::Mask(Layers::kPedestrian) &
                               ~Layers::Mask(GetGameObject().Layer());
  grounded_ = Physics::Raycast(feet, Vector3(0, -1, 0), 0.1f + groundCheckDistance, ground, &hit);
  forwardAmount_ = maxSpeed > 0 ? desired_.Magnitude() / maxSpeed : 0;
  if (desired_.SqrMagnitude() > 1e-4f) {
    Quaternion want = Quaternion::LookRotation(desired_.Normalized(), Vector3::Up());
    float angle = Quaternion::Angle(t.Rotation(), want);
    float step = turnSpeedDegrees * Time::DeltaTime();
    t.SetRotation(angle <= step ? want : Quaternion::Slerp(t.Rotation(), want, step / angle));
  }
  if (!body || body->IsKinematic()) {
    // No body: slide the transform itself.
    t.SetPosition(t.Position() + desired_ * Time::DeltaTime());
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
