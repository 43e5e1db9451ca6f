// A physics shape on an object: solid, or a trigger that reports what enters it.
// A solid collider on an object with a Rigidbody in its parent chain becomes a part of that
// body (the nearest one up the chain) and moves with it; without one it is static, and the
// world follows its transform when a script moves it. A trigger never becomes a part of a
// body: it keeps a collision object of its own that follows its transform (and so the body
// it sits on), and it reports to that body's object too. Design notes: PhysicsWorld.h.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Component.h"
#include "platform/Math.h"

class btCollisionObject;
class btCollisionShape;
class GameObject;
class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  // Centre of the shape in the object's own space, metres before the object's scale.
  Vector3 Center() const { return center_; }
  void SetCenter(Vector3 local);
  bool IsTrigger() const { return trigger_; }
  void SetTrigger(bool trigger);

  // The body this collider belongs to (solid: moves as a part of it; trigger: reports to
  // it), or null for a static collider. Null while the collider is not in the world.
  Rigidbody* AttachedRigidbody() const { return body_; }
  // The object a contact names for this side: the body's object, else the collider's own.
  GameObject& ReportedObject() const;
  // In the world: enabled, on an active object of a running scene.
  bool IsInWorld() const { return registered_; }

  // How far the shape reaches along a world direction, as it stands now: the least and the
  // greatest dot product of `worldAxis` (unit) with its points, metres. What a script needs
  // to step something clear of it. A collider that is not in the world, or has no shape yet,
  // spans the single point of its centre.
  struct Span {
    float min = 0;
    float max = 0;
  };
  Span SpanAlong(Vector3 worldAxis) const;

 protected:
  // The Bullet shape at the collider's size times `scale` (the object's lossy scale, each
  // component >= 0), centred on the origin. Subclasses answer.
  virtual std::unique_ptr<btCollisionShape> MakeShape(Vector3 scale) const = 0;
  // Whether this shape may be a moving part of a body (a triangle mesh may not).
  virtual bool CanJoinBody() const { return true; }
  // Subclasses call this when a size changes: the shape is rebuilt before the next step.
  void ShapeChanged();
  // For changes Bullet must not see half done: leaves the world (its trigger pairs exit) and
  // says whether it was in; PutBackInWorld returns it.
  bool TakeOutOfWorld();
  void PutBackInWorld();

  void OnEnable() override;
  void OnDisable() override;
  // Moved under (or out from under) a body: becomes a part of the nearest one.
  void OnTransformParentChanged() override;

 private:
  friend class PhysicsWorld;

  Vector3 center_;
  bool trigger_ = false;

  // Kept by the world while the collider is in it.
  PhysicsWorld* world_ = nullptr;
  bool registered_ = false;
  std::uint32_t id_ = 0;  // orders pairs and events the same way on every run
  Rigidbody* body_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;  // its user pointer leads back to this collider
  std::unique_ptr<btCollisionObject> object_;  // own collision object: static or trigger
  bool queued_ = false;                        // waits in the world's list of colliders to place
  Vector3 shapeScale_{-1, -1, -1};             // the scale `shape_` was made at
  Vector3 lastPosition_;                       // the object's world pose last pushed to Bullet
  Quaternion lastRotation_;
  std::uint64_t seenChange_ = 0;               // its transform's LastChange() then
};
