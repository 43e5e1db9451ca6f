// A body that physics moves: mass, velocity, forces, and the kinematic flag that freezes it
// where it stands. Its shape is made of the solid colliders on its object and below it
// (down to the next Rigidbody). Each fixed step the world writes a moving body's pose back
// to its transform; a kinematic body follows its transform instead.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

class btCollisionShape;
class btCompoundShape;
class btRigidBody;
class Collider;
class PhysicsWorld;

// How AddForce and AddTorque read their vector.
enum class ForceMode {
  Force,           // newtons (newton metres), acting over the next fixed step
  Acceleration,    // m/s² (rad/s²) over the next fixed step, whatever the mass
  Impulse,         // newton seconds, at once
  VelocityChange,  // m/s (rad/s), at once, whatever the mass
};

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float Mass() const { return mass_; }  // kg
  void SetMass(float kg);               // [Limit: > 0]; bad values log an error and are ignored

  // Kinematic: frozen where it stands. Setting it keeps the body exactly where it is and
  // clears its velocities; clearing it resumes from rest. A kinematic body is moved only by
  // its transform and pushes moving bodies aside.
  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool on);

  // World space, m/s and rad/s. A kinematic body reads the speed its transform moved at
  // during the last step; setting the velocity of a kinematic body does nothing.
  Vector3 Velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 AngularVelocity() const;
  void SetAngularVelocity(Vector3 w);

  // Forces in world axes, or in the body's own axes (Relative). They wake a sleeping body;
  // a kinematic body ignores them.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

  // Rotation about a frozen world axis stays as it is.
  void SetFreezeRotation(bool x, bool y, bool z);
  void SetFreezeRotation(bool all) { SetFreezeRotation(all, all, all); }
  bool FreezeRotationX() const { return freeze_[0]; }
  bool FreezeRotationY() const { return freeze_[1]; }
  bool FreezeRotationZ() const { return freeze_[2]; }

  // Share of the velocity lost each second. [Limit: 0..1]
  float Drag() const { return drag_; }
  void SetDrag(float perSecond);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float perSecond);

  // A body that stays still for a while sleeps (costs nothing) until something touches it
  // or a force wakes it. Bodies that must react every step (a driven chassis) forbid it.
  bool SleepingAllowed() const { return sleepingAllowed_; }
  void SetSleepingAllowed(bool allowed);
  bool IsSleeping() const;
  void WakeUp();

  // Contact response: with it off the solver ignores this body's contacts, so nothing it
  // touches is pushed by it, nor it by them, yet every contact is still reported
  // (OnCollisionEnter on both sides, with the relative velocity as it struck). For a body
  // whose script moves it out of the way itself. On by default.
  bool ContactResponse() const { return contactResponse_; }
  void SetContactResponse(bool on);

  // Continuous collision: a small, fast body (a ragdoll's bone, a thrown prop) is stopped
  // where it meets something during a step instead of sinking into it or passing through.
  // Off by default; it costs a sweep per step while the body moves fast.
  bool ContinuousCollision() const { return continuous_; }
  void SetContinuousCollision(bool on);

  // Centre of mass in the object's own axes, metres from its origin (default the origin).
  Vector3 CenterOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(Vector3 local);

  // The body's pose as physics has it: the object's world position and rotation (its
  // transform's, while it waits outside Bullet's world).
  Vector3 Position() const;
  Quaternion Rotation() const;

  // The Bullet body, for the vehicle package; it lives as long as this component.
  btRigidBody& BulletBody() { return *body_; }
  bool IsInWorld() const { return registered_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;

 private:
  friend class PhysicsWorld;
  void ApplyMassProperties();
  void ApplyDamping();
  void ApplyActivation();
  void ApplyContinuousCollision();

  float mass_ = 1.0f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  bool freeze_[3] = {false, false, false};
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool sleepingAllowed_ = true;
  bool continuous_ = false;
  bool contactResponse_ = true;
  Vector3 centerOfMass_;

  std::unique_ptr<btCollisionShape> emptyShape_;  // until a solid collider joins
  std::unique_ptr<btCompoundShape> compound_;     // when the parts need one
  std::unique_ptr<btRigidBody> body_;

  // Kept by the world while the body is in it.
  PhysicsWorld* world_ = nullptr;
  bool registered_ = false;
  bool inBulletWorld_ = false;
  bool queued_ = false;
  int depth_ = 0;  // parents are written back before their children
  std::vector<Collider*> colliders_;  // every collider that belongs to this body, triggers too
  Vector3 lastPosition_;  // the transform's world pose when the world last synced it
  Quaternion lastRotation_;
  std::uint64_t seenChange_ = 0;  // the transform's LastChange() then
  Vector3 preStepVelocity_;
  bool awakeBeforeStep_ = false;
};
