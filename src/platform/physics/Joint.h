// A joint that holds the Rigidbody on this object to another body: a ball joint whose lean
// and turn are limited (ConeTwist: shoulders, hips, neck) or a hinge about one axis (Hinge:
// elbows, knees). A ragdoll's bones are joined this way.
//
// The joint's rest pose is how the two bodies stand when it first comes into the world:
// its anchor and axis are taken then, in this object's own space, and kept for the joint's
// life. It is in the world while it is enabled and both bodies are; a body that leaves
// (disabled, destroyed) takes the joint out, and it comes back, with the same rest pose,
// when the body does. The two bodies it joins never collide with each other.
#pragma once

#include <memory>

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Math.h"

class btTypedConstraint;
class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
 public:
  enum class Kind { ConeTwist, Hinge };

  // Read when the joint first comes into the world.
  Kind kind = Kind::ConeTwist;
  Handle<Rigidbody> connectedBody;  // required; the joint waits while it is empty
  Vector3 anchor;                   // this object's own space, metres
  Vector3 axis = Vector3::Up();     // this object's own space: the twist axis, or the hinge axis
  // ConeTwist: how far the axis may lean from its rest direction, and how far this body may
  // turn about it, either way, degrees. [Limit: 0..175]
  float swingDegrees = 30;
  float twistDegrees = 20;
  // Hinge: how far this body may turn about `axis` from its rest pose relative to the
  // connected body, degrees, positive the way Quaternion::AngleAxis(angle, axis) turns.
  // [Limit: -180 <= lower <= upper <= 180]
  float lowerDegrees = -90;
  float upperDegrees = 90;

  Joint();
  ~Joint() override;

  // In Bullet's world now: enabled, both bodies in the world.
  bool IsConnected() const { return static_cast<bool>(constraint_); }
  // The anchor in world space as this body and as the connected body hold it: the same
  // point while the joint holds, apart only while it strains. Zero while not connected.
  Vector3 AnchorOnThisBody() const;
  Vector3 AnchorOnConnectedBody() const;
  // A hinge's turn from its rest pose, degrees, as lowerDegrees and upperDegrees count it;
  // 0 for a cone-twist joint or while not connected.
  float HingeAngleDegrees() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;

  PhysicsWorld* world_ = nullptr;
  bool registered_ = false;
  bool framed_ = false;   // the rest pose below has been taken
  bool warned_ = false;   // the missing-body error has been written
  // The joint's frame in each body's centre-of-mass frame (Bullet's frames A and B).
  Vector3 framePositionA_, framePositionB_;
  Quaternion frameRotationA_, frameRotationB_;
  std::unique_ptr<btTypedConstraint> constraint_;
  Rigidbody* bodyA_ = nullptr;  // the bodies the constraint holds, while it exists
  Rigidbody* bodyB_ = nullptr;
};
