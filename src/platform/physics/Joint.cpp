#include "platform/physics/Joint.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

Joint::Joint() = default;

Joint::~Joint() {
  if (registered_ && world_) world_->Unregister(*this);
}

void Joint::OnEnable() { PhysicsWorld::Get().Register(*this); }

void Joint::OnDisable() {
  if (registered_) world_->Unregister(*this);
}

Vector3 Joint::AnchorOnThisBody() const {
  if (!constraint_) return {};
  return FromBt(bodyA_->BulletBody().getWorldTransform() * ToBt(framePositionA_));
}

Vector3 Joint::AnchorOnConnectedBody() const {
  if (!constraint_) return {};
  return FromBt(bodyB_->BulletBody().getWorldTransform() * ToBt(framePositionB_));
}

float Joint::HingeAngleDegrees() const {
  if (!constraint_ || kind != Kind::Hinge) return 0;
  auto* hinge = static_cast<btHingeConstraint*>(constraint_.get());
  // Bullet counts the turn of body A (this one) relative to B about the frame's z axis, which
  // is `axis`: the same sense as ours.
  return hinge->getHingeAngle() * 180.0f / SIMD_PI;
}
