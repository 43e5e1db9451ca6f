// The engine-owned physics system (Order 200) on Bullet: each fixed step it pushes moved
// transforms into Bullet, steps it by exactly the fixed step, writes moving bodies back to
// their transforms and then delivers the trigger and collision callbacks of that step.
// Colliders and rigid bodies register themselves when they are enabled; scripts use
// Rigidbody, the colliders and Physics, not this class.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/physics/RaycastHit.h"

class btActionInterface;
class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class Collider;
class Joint;
class Rigidbody;

class PhysicsWorld final : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The running engine's world, made on first use.
  static PhysicsWorld& Get();

  int Order() const override { return 200; }
  void FixedStep(float stepSeconds) override;

  Vector3 Gravity() const;  // m/s², default (0, -9.81, 0)
  void SetGravity(Vector3 g);
  std::uint64_t StepCount() const { return stepCount_; }

  // The nearest collider on a layer of `layerMask` along the segment, or false. Triggers
  // count only when `hitTriggers`; `ignore` (a body, e.g. a vehicle's own chassis) never
  // counts. Brings the world up to date first, so objects made this frame are found.
  bool CastSegment(Vector3 from, Vector3 to, std::uint32_t layerMask, bool hitTriggers,
                   const Rigidbody* ignore, RaycastHit* hit);
  // The same without the update, for use inside a step (the vehicle's wheel rays).
  bool CastSegmentNow(Vector3 from, Vector3 to, std::uint32_t layerMask, bool hitTriggers,
                      const btCollisionObject* ignore, RaycastHit* hit) const;

  // Places every collider and body added or changed since the last step.
  void Refresh();

  // Actions run at the start of each step, once poses are pushed and before Bullet
  // integrates (a vehicle's wheels): their impulses join that step's integration, so a body's
  // velocity after the step is the speed it moved at. Bullet's own actions run after the
  // integration, and a vehicle standing still would then read the upward push of its springs
  // (g times the step, 0.2 m/s) as its speed. Not owned; remove before the action dies.
  void AddPreStepAction(btActionInterface& action);
  void RemovePreStepAction(btActionInterface& action);

  // The Bullet world, for the vehicle package (actions) and tests.
  btDiscreteDynamicsWorld& BulletWorld() { return *world_; }

  // The collider behind a Bullet object: its shape, or the compound part `childIndex`
  // (-1 when it has none), carries the collider as its user pointer.
  static Collider* ColliderOf(const btCollisionObject& object, int childIndex);

  // ---- the components call these ----
  void Register(Collider& c);
  void Unregister(Collider& c);
  void MarkChanged(Collider& c);
  void Register(Rigidbody& b);
  void Unregister(Rigidbody& b);
  void MarkChanged(Rigidbody& b);  // shape or centre of mass changed: rebuild its shape
  void UpdateFilter(Rigidbody& b);  // kinematic flag changed: re-enter with its new group
  void Register(Joint& j);
  void Unregister(Joint& j);
  // The object or an ancestor got a new parent: a collider joins the nearest body up its new
  // chain (or becomes static); a body takes its new depth and its colliders are re-homed.
  void ParentChanged(Collider& c);
  void ParentChanged(Rigidbody& b);

 private:
  struct TriggerPair;
  struct ContactPair;
  struct Event;

  Rigidbody* FindBody(const Collider& c) const;
  void Place(Collider& c);
  void RemoveObject(Collider& c);
  void Rebuild(Rigidbody& b);
  void Attach(Collider& c, Rigidbody* body);
  void QueueCollider(Collider& c);
  void QueueBody(Rigidbody& b);
  void PushPoses();
  void PullPoses();
  void CollectEvents();
  void DropPairsOf(Collider& c);
  void Deliver();
  void DeliverOne(const Event& e);
  bool Connect(Joint& j);
  void Disconnect(Joint& j);
  void ConnectWaitingJoints();

  std::unique_ptr<btCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<btActionInterface*> preStepActions_;
  std::vector<Collider*> standalone_;  // colliders with a collision object of their own
  std::vector<Rigidbody*> bodies_;     // registered, parents before children
  bool bodiesUnsorted_ = false;
  std::vector<Joint*> joints_;         // registered
  std::vector<Joint*> waitingJoints_;  // registered, not connected
  bool jointsDirty_ = false;           // something a waiting joint needs may have come
  std::vector<Collider*> queuedColliders_;
  std::vector<Rigidbody*> queuedBodies_;
  std::vector<std::unique_ptr<btCollisionShape>> retired_;  // freed once bodies are rebuilt
  std::uint32_t nextId_ = 1;
  std::uint64_t stepCount_ = 0;
  bool stepping_ = false;

  std::vector<TriggerPair> triggerPairs_;  // sorted by key
  std::vector<TriggerPair> overlaps_;      // this step's, reused
  std::vector<ContactPair> contacts_;      // touching at the last step, sorted by key
  std::vector<ContactPair> touching_;      // this step's, reused
  std::vector<Event> events_;
  bool delivering_ = false;
};

// Design notes.
// - Bodies and shapes. A Rigidbody owns one btRigidBody for its whole life. Its solid
//   colliders become its shape: the collider's own shape when there is one part sitting at
//   the centre of mass, else a btCompoundShape of the parts. Triggers and static colliders
//   have a btCollisionObject of their own. Every collider's shape carries a pointer back to
//   the collider (ColliderOf): the only route from Bullet to the game, for rays and contacts.
// - A kinematic body without a solid part stays out of Bullet's world (it could touch
//   nothing and would cost a broadphase update a step): its Position reads its transform.
// - Who meets whom (broadphase groups): static colliders meet moving bodies; moving bodies
//   meet everything; kinematic bodies meet moving bodies and triggers; triggers meet moving
//   and kinematic bodies, never static colliders or other triggers. A trigger on a body never
//   reports that body's own colliders.
// - Triggers are Bullet objects without contact response that stay awake, so the dispatcher
//   keeps their contact manifolds current even next to a sleeping body. After each step the
//   manifolds give this step's (trigger, collider) overlaps: a pair seen for the first time
//   gets OnTriggerEnter, on every following step while it lasts OnTriggerStay (exactly once
//   a step), and on the first step without it OnTriggerExit. A collider that leaves the
//   world (disabled, its object hidden or destroyed) gets its exits at once, both sides.
// - Collision-begin: the same manifolds give the solid pairs touching this step; a pair that
//   did not touch at the last step gets OnCollisionEnter on both sides. Which side is a
//   trigger is read from the colliders: a body whose contact response is off also has no
//   response in Bullet's eyes, yet its parts are solid. The solver leaves its contacts alone,
//   Bullet still keeps their manifolds, so they begin, are reported and last like any other,
//   with the velocities from before the step (which nothing has cut).
// - Delivery: the step's events are collected first (exits, then enters, then stays, then
//   collisions), then delivered through Handles, so callbacks may destroy, disable or create
//   colliders and objects: an event whose collider has gone or left the world is skipped,
//   and exits that callbacks cause join the end of the same walk. Callbacks go to every
//   active, enabled behaviour on the collider's object and on its body's object.
// - Joints. A Joint's Bullet constraint exists while the joint is registered, both its
//   bodies are in Bullet's world and at least one of them moves by physics (two kinematic
//   bodies both follow their transforms: a ragdoll's bones while its character lives, which
//   would cost the solver a row each for nothing). Waiting joints are tried again when a
//   joint or body registers or a body's kinematic flag changes. Its frames are taken from the transforms the first time it
//   connects and kept. A body that unregisters takes its joints' constraints down with it
//   (they would point at it); the joints wait and reconnect when it is back. A body rebuilt
//   in place keeps its constraints.
// - Poses. Before a step: kinematic bodies take their transform's pose (Bullet works out
//   their speed from the move), static colliders and triggers whose transform moved or was
//   scaled are moved (or rebuilt), and a moving body whose transform a script changed is
//   teleported there. After the step, awake moving bodies write their pose to the transform.
//   Whether a transform may have moved is read from Transform::LastChange, kept with the
//   pose last synced, so a collider or body nothing has set since costs a walk up its
//   parents and no world pose.
// - Static colliders sleep in Bullet's world (as Bullet puts static rigid bodies), so its
//   per-step bounds update skips them; a static collider's bounds are updated here, at once,
//   when it enters the world (enabled, shown, made) and in PushPoses when its transform or a
//   parent's moved. Triggers stay awake (see above), so they are re-boxed every step.
