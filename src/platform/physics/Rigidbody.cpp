/*
 * Keeps one Bullet rigid body in step with the component's own settings. The Bullet body is made
 * in the constructor, so setters work before the component is enabled. A setter stores its value,
 * writes it to the Bullet body at once and mostly wakes it; velocities are read straight back from
 * Bullet. The physics world is told only when a change affects its groups or the body's shape.
 * Bullet's frame sits at the centre of mass while the game sees the object's origin, so poses are
 * converted on the way in and out.
 */
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// Starts on the empty shape with the inertia of a unit cube, mass / 6 per axis (1 kg gives about
// 0.167). There is no motion state, so Bullet itself never writes a transform.
Rigidbody::Rigidbody() : emptyShape_(std::make_unique<btEmptyShape>()) {
  btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, emptyShape_.get(),
                                                btVector3(1, 1, 1) * (mass_ / 6.0f));
  body_ = std::make_unique<btRigidBody>(info);
  ApplyDamping();
}

Rigidbody::~Rigidbody() {
  if (registered_ && world_) world_->Unregister(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().Register(*this); }

void Rigidbody::OnTransformParentChanged() {
  if (registered_) world_->ParentChanged(*this);
}

void Rigidbody::OnDisable() {
  if (registered_) world_->Unregister(*this);
}

void Rigidbody::ApplyMassProperties() {
  if (kinematic_) {
    body_->setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(1, 1, 1);
    if (body_->getCollisionShape() == emptyShape_.get()) {
      inertia *= mass_ / 6.0f;  // a unit cube, so a body without parts still turns sanely
    } else {
      body_->getCollisionShape()->calculateLocalInertia(mass_, inertia);
    }
    body_->setMassProps(mass_, inertia);
  }
  // Bullet caches the inverse inertia in world axes. Without this, a torque impulse before the
  // next step would still use the old mass.
  body_->updateInertiaTensor();
}

void Rigidbody::ApplyDamping() { body_->setDamping(drag_, angularDrag_); }

void Rigidbody::ApplyActivation() {
  // Kinematic bodies stay awake so Bullet keeps working out their speed from their moves.
  if (kinematic_ || !sleepingAllowed_) {
    // Forced, because the plain setter refuses to leave DISABLE_DEACTIVATION, which the branch
    // below has to do.
    body_->forceActivationState(DISABLE_DEACTIVATION);
  } else if (body_->getActivationState() == DISABLE_DEACTIVATION) {
    body_->forceActivationState(ACTIVE_TAG);
    // The still time starts from zero, so the body cannot fall asleep on time counted earlier.
    body_->setDeactivationTime(0);
  }
}

void Rigidbody::SetContinuousCollision(bool on) {
  continuous_ = on;
  ApplyContinuousCollision();
}

// The sizes are read from the shape as it is now, so this must run again when the shape changes. A
// box of 0.2 x 0.1 x 0.5 m has a smallest half side of 0.05: it is swept once it moves more than
// 0.05 m in a step, with a sphere of radius 0.04.
void Rigidbody::ApplyContinuousCollision() {
  if (!continuous_) {
    body_->setCcdMotionThreshold(0);
    body_->setCcdSweptSphereRadius(0);
    return;
  }
  // Swept as a sphere a little thinner than the body's thinnest side, from a move of half
  // that side a step.
  btVector3 low, high;
  body_->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
  const btVector3 half = (high - low) * 0.5f;
  // The floor keeps the threshold above zero, which Bullet reads as continuous collision off.
  const float thinnest = std::max(1e-3f, std::min({half.x(), half.y(), half.z()}));
  body_->setCcdMotionThreshold(thinnest);
  body_->setCcdSweptSphereRadius(thinnest * 0.8f);
}

void Rigidbody::SetMass(float kg) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(kg > 0) || !std::isfinite(kg)) {
    Debug::LogError("Rigidbody on '" + GetGameObject().Name() + "': mass must be above 0 kg, not " +
                    std::to_string(kg));
    return;
  }
  mass_ = kg;
  ApplyMassProperties();
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  btRigidBody& body = *body_;
  // Frozen or released, the body starts from rest exactly where it is.
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.clearForces();
  // Bullet works out a kinematic body's speed from the gap between this pose and the current one,
  // so a stale pose would show up as a sudden velocity.
  body.setInterpolationWorldTransform(body.getWorldTransform());
  body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  int flags = body.getCollisionFlags();
  flags = kinematic ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT)
                    : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  body.setCollisionFlags(flags);
  ApplyMassProperties();
  // Comes after the flag and the mass are set, since the body re-enters the world by what they say
  // now.
  if (world_ && registered_) world_->UpdateFilter(*this);
  ApplyActivation();
  // Forced, because Bullet otherwise ignores the call for kinematic bodies.
  body.activate(true);
}

void Rigidbody::SetContactResponse(bool on) {
  contactResponse_ = on;
  // Bullet reads the flag each time it pairs contacts with the solver; nothing to rebuild.
  const int flags = body_->getCollisionFlags();
  body_->setCollisionFlags(on ? (flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE)
                              : (flags | btCollisionObject::CF_NO_CONTACT_RESPONSE));
  body_->activate(true);
}

// Both parts are needed: the flag stops the world from putting its gravity back when the body is
// added, and the vector changes what acts on the body now.
void Rigidbody::SetUseGravity(bool on) {
  useGravity_ = on;
  int flags = body_->getFlags();
  body_->setFlags(on ? (flags & ~BT_DISABLE_WORLD_GRAVITY) : (flags | BT_DISABLE_WORLD_GRAVITY));
  btVector3 g(0, 0, 0);
  if (on) g = world_ ? world_->BulletWorld().getGravity() : btVector3(0, -9.81f, 0);
  body_->setGravity(g);
  body_->activate(true);
}

Vector3 Rigidbody::Velocity() const { return FromBt(body_->getLinearVelocity()); }
Vector3 Rigidbody::AngularVelocity() const { return FromBt(body_->getAngularVelocity()); }

void Rigidbody::SetVelocity(Vector3 v) {
  if (kinematic_ || !Finite(v)) return;
  body_->setLinearVelocity(ToBt(v));
  body_->activate(true);
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (kinematic_ || !Finite(w)) return;
  body_->setAngularVelocity(ToBt(w) * body_->getAngularFactor());
  body_->activate(true);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (kinematic_ || !Finite(force)) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: body_->applyCentralForce(f); break;
    // Bullet divides by mass again, so the mass cancels: 5 m/s² on 20 kg is 100 N, which adds 0.1
    // m/s over a 0.02 s step.
    case ForceMode::Acceleration: body_->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: body_->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: body_->applyCentralImpulse(f * mass_); break;
  }
  body_->activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
  AddForce(FromBt(body_->getWorldTransform().getBasis() * ToBt(force)), mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (kinematic_ || !Finite(torque)) return;
  const btVector3 t = ToBt(torque);
  const btVector3 factor = body_->getAngularFactor();
  switch (mode) {
    case ForceMode::Force: body_->applyTorque(t); break;
    case ForceMode::Impulse: body_->applyTorqueImpulse(t); break;
    case ForceMode::Acceleration: {
      const float step = Engine::Exists() ? Engine::Current().FixedStep() : 0.02f;
      // Applied at once as one step's worth of speed, with no inertia involved: 10 rad/s² at 0.02
      // s adds 0.2 rad/s. Setting the velocity bypasses Bullet's angular factor, so frozen axes
      // are masked here by hand.
      body_->setAngularVelocity(body_->getAngularVelocity() + t * factor * step);
      break;
    }
    case ForceMode::VelocityChange:
      body_->setAngularVelocity(body_->getAngularVelocity() + t * factor);
      break;
  }
  body_->activate(true);
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) {
  AddTorque(FromBt(body_->getWorldTransform().getBasis() * ToBt(torque)), mode);
}

void Rigidbody::SetFreezeRotation(bool x, bool y, bool z) {
  freeze_[0] = x;
  freeze_[1] = y;
  freeze_[2] = z;
  const btVector3 factor(x ? 0.0f : 1.0f, y ? 0.0f : 1.0f, z ? 0.0f : 1.0f);
  body_->setAngularFactor(factor);
  // The factor filters only later torques and impulses; spin already present about a newly frozen
  // axis would carry on.
  body_->setAngularVelocity(body_->getAngularVelocity() * factor);
}

void Rigidbody::SetDrag(float perSecond) {
  // NaN and infinity both become 0, not the upper limit. Bullet scales velocity by (1 - drag) to
  // the power of the step, so 0.5 leaves half after one second.
  drag_ = std::clamp(std::isfinite(perSecond) ? perSecond : 0.0f, 0.0f, 1.0f);
  ApplyDamping();
}

void Rigidbody::SetAngularDrag(float perSecond) {
  angularDrag_ = std::clamp(std::isfinite(perSecond) ? perSecond : 0.0f, 0.0f, 1.0f);
  ApplyDamping();
}

void Rigidbody::SetSleepingAllowed(bool allowed) {
  sleepingAllowed_ = allowed;
  ApplyActivation();
}

bool Rigidbody::IsSleeping() const { return body_->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::WakeUp() { body_->activate(true); }

void Rigidbody::SetCenterOfMass(Vector3 local) {
  if (!Finite(local)) return;
  // Keep the object where it stands: only the body's frame moves inside it.
  const Vector3 objectPosition = Position();
  const Quaternion objectRotation = Rotation();
  centerOfMass_ = local;
  body_->setWorldTransform(ToBt(objectPosition + objectRotation * centerOfMass_, objectRotation));
  body_->setInterpolationWorldTransform(body_->getWorldTransform());
  if (world_) world_->MarkChanged(*this);
}

Vector3 Rigidbody::Position() const {
  if (registered_ && !inBulletWorld_) return GetTransform().Position();  // waiting outside Bullet
  const btTransform& frame = body_->getWorldTransform();
  // Undoes the offset SetCenterOfMass adds, turned into world axes first.
  return FromBt(frame.getOrigin()) - FromBt(frame.getRotation()) * centerOfMass_;
}

Quaternion Rigidbody::Rotation() const {
  if (registered_ && !inBulletWorld_) return GetTransform().Rotation();
  return FromBt(body_->getWorldTransform().getRotation());
}
