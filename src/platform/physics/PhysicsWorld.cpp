#include "platform/physics/PhysicsWorld.h"

#include <BulletDynamics/Dynamics/btActionInterface.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/ClosestColliderRay.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace {

// Broadphase groups: who meets whom (see the notes in the header).
constexpr int kStaticGroup = 1 << 0;
constexpr int kDynamicGroup = 1 << 1;
constexpr int kKinematicGroup = 1 << 2;
constexpr int kTriggerGroup = 1 << 3;
constexpr int kStaticMask = kDynamicGroup;
constexpr int kDynamicMask = kStaticGroup | kDynamicGroup | kKinematicGroup | kTriggerGroup;
constexpr int kKinematicMask = kDynamicGroup | kTriggerGroup;
constexpr int kTriggerMask = kDynamicGroup | kKinematicGroup;

// A transform's world pose; top-level objects (most of a city) cost three copies.
struct Pose {
  Vector3 position;
  Quaternion rotation;
};
Pose WorldPose(const Transform& t) {
  if (!t.Parent()) return {t.LocalPosition(), t.LocalRotation()};
  return {t.Position(), t.Rotation()};
}
Vector3 AbsScale(const Transform& t) {
  Vector3 s = t.Parent() ? t.LossyScale() : t.LocalScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

std::uint64_t PairKey(std::uint32_t first, std::uint32_t second) {
  return (static_cast<std::uint64_t>(first) << 32) | second;
}

// The body's frame sits at the centre of mass; the object's frame is offset from it.
btTransform BodyFrame(const Pose& object, Vector3 centerOfMass) {
  return ToBt(object.position + object.rotation * centerOfMass, object.rotation);
}

// Bullet re-files a moving proxy in its box tree, and looks up what the new box meets, each
// time the box leaves the tree node it was filed under (a few centimetres round it). A walker
// and the trigger it carries move by their transforms every step, so they were re-filed every
// other step. Kinematic bodies, and triggers on them, are given this much room round their
// boxes instead, and re-filed only when a box leaves its room. Triggers on moving bodies (the
// bus's) keep tight boxes.
constexpr btScalar kCarriedBoxSlackM = 0.25f;
constexpr int kRoomyBox = 1;  // btCollisionObject user index 3 of a trigger that takes the slack

bool Roomy(const btCollisionObject* object) {
  return object && ((object->isKinematicObject() && btRigidBody::upcast(object)) ||
                    object->getUserIndex3() == kRoomyBox);
}

bool Inside(const btVector3& low, const btVector3& high, const btVector3& roomLow, const btVector3& roomHigh) {
  return low.x() >= roomLow.x() && low.y() >= roomLow.y() && low.z() >= roomLow.z() && high.x() <= roomHigh.x() &&
         high.y() <= roomHigh.y() && high.z() <= roomHigh.z();
}

class SlackBroadphase final : public btDbvtBroadphase {
 public:
  void setAabb(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
               btDispatcher* dispatcher) override {
    if (!Roomy(static_cast<const btCollisionObject*>(proxy->m_clientObject))) {
      btDbvtBroadphase::setAabb(proxy, low, high, dispatcher);
      return;
    }
    if (Inside(low, high, proxy->m_aabbMin, proxy->m_aabbMax)) {
      // Still in its room: the room is given again, which changes no box and finds no pair
      // but keeps it among the moving proxies. Bullet files a proxy that was not set for a
      // step among the still ones, and takes it back out at its next re-filing: a tree node
      // from the heap each way, a dozen a frame for a mission's walkers.
      const btVector3 roomLow = proxy->m_aabbMin, roomHigh = proxy->m_aabbMax;
      btDbvtBroadphase::setAabb(proxy, roomLow, roomHigh, dispatcher);
      return;
    }
    const btVector3 slack(kCarriedBoxSlackM, kCarriedBoxSlackM, kCarriedBoxSlackM);
    btDbvtBroadphase::setAabb(proxy, low - slack, high + slack, dispatcher);
  }
};

// A pair is kept while the two boxes in the tree overlap, and what it touched (the contact
// points a trigger's stay and exit are read from) lasts as long. So a pair with a roomy box is
// looked at only while the boxes of the two shapes as they stand overlap, padded as Bullet
// pads every box; once they part it forgets, as a pair of tight boxes is dropped.
bool ShapeBoxesMeet(const btCollisionObject& a, const btCollisionObject& b) {
  btVector3 lowA, highA, lowB, highB;
  a.getCollisionShape()->getAabb(a.getWorldTransform(), lowA, highA);
  b.getCollisionShape()->getAabb(b.getWorldTransform(), lowB, highB);
  const btVector3 pad(2 * gContactBreakingThreshold, 2 * gContactBreakingThreshold, 2 * gContactBreakingThreshold);
  return TestAabbAgainstAabb2(lowA - pad, highA + pad, lowB, highB);
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if ((Roomy(a) || Roomy(b)) && !ShapeBoxesMeet(*a, *b)) {
    if (pair.m_algorithm) {
      pair.m_algorithm->~btCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

struct PhysicsWorld::TriggerPair {
  std::uint64_t key;
  Collider* trigger;
  Collider* other;
  bool announced = false;  // its enter has been delivered
  bool fresh = false;      // first seen this step
};

struct PhysicsWorld::ContactPair {
  std::uint64_t key;
  Collider* a;  // the lower id
  Collider* b;
  Vector3 point;
  Vector3 normal;  // from b towards a
  std::uint32_t found = 0;  // its place among the step's contact points: the first of a pair is kept
};

struct PhysicsWorld::Event {
  enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
  Kind kind;
  Handle<Collider> a;  // the trigger, or the lower-id side of a contact
  Handle<Collider> b;
  // Exits only: the bodies' objects as they were when the pair ended; the colliders may have
  // left their bodies since.
  Handle<GameObject> aBody;
  Handle<GameObject> bBody;
  std::uint64_t key = 0;
  Vector3 point;
  Vector3 normal;
  Vector3 velocityA;
  Vector3 velocityB;
};

namespace {
// Bullet's pools of contact manifolds and collision algorithms: made (every entry touched)
// with the world, in a scene's load; past them Bullet takes more from the heap. Its default of
// 4,096 each took 2.7 ms to make, 1,024 takes 0.7 ms.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 1024;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  return info;
}
}  // namespace

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<SlackBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())) {
  world_->setGravity(btVector3(0, -9.81f, 0));
  // Static colliders are re-boxed by hand when they move; without this (and their sleep)
  // Bullet re-boxes every one of them every step.
  world_->setForceUpdateAllAabbs(false);
  dispatcher_->setNearCallback(NearCallback);
  // A press of the pointer reaches the object whose collider lies under it.
  Input::SetPointerPicker([](Vector2 p) { return Physics::PickObject(p); });
}

PhysicsWorld::~PhysicsWorld() {
  // Components unregister before the engine drops its systems; anything left lets go here.
  while (!joints_.empty()) Unregister(*joints_.back());
  while (!bodies_.empty()) Unregister(*bodies_.back());
  while (!standalone_.empty()) Unregister(*standalone_.back());
}

PhysicsWorld& PhysicsWorld::Get() { return Engine::Current().GetOrCreateSystem<PhysicsWorld>(); }

Vector3 PhysicsWorld::Gravity() const { return FromBt(world_->getGravity()); }
void PhysicsWorld::SetGravity(Vector3 g) {
  world_->setGravity(ToBt(g));
  for (Rigidbody* b : bodies_) {
    if (!b->useGravity_) continue;
    b->body_->setGravity(ToBt(g));
    b->body_->activate(true);
  }
}

// ---------------------------------------------------------------- registration

Collider* PhysicsWorld::ColliderOf(const btCollisionObject& object, int childIndex) {
  const btCollisionShape* shape = object.getCollisionShape();
  if (!shape) return nullptr;
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    shape = compound->getChildShape(childIndex);
  }
  return static_cast<Collider*>(shape->getUserPointer());
}

Rigidbody* PhysicsWorld::FindBody(const Collider& c) const {
  for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
    for (const auto& component : t->GetGameObject().Components()) {
      auto* body = dynamic_cast<Rigidbody*>(component.get());
      if (body && body->registered_) return body;
    }
  }
  return nullptr;
}

void PhysicsWorld::QueueCollider(Collider& c) {
  if (c.queued_) return;
  c.queued_ = true;
  queuedColliders_.push_back(&c);
}

void PhysicsWorld::QueueBody(Rigidbody& b) {
  if (b.queued_) return;
  b.queued_ = true;
  queuedBodies_.push_back(&b);
}

void PhysicsWorld::Attach(Collider& c, Rigidbody* body) {
  if (c.body_ == body) return;
  if (c.body_) {
    EraseOne(c.body_->colliders_, &c);
    if (!c.trigger_) QueueBody(*c.body_);
  }
  c.body_ = body;
  if (body) {
    body->colliders_.push_back(&c);
    if (!c.trigger_) QueueBody(*body);
  }
  QueueCollider(c);
}

void PhysicsWorld::Register(Collider& c) {
  assert(!c.registered_ && "a collider registers once");
  assert(!stepping_ && "colliders cannot join the world during a step");
  c.world_ = this;
  c.registered_ = true;
  c.id_ = nextId_++;
  c.shapeScale_ = {-1, -1, -1};
  Attach(c, FindBody(c));
  QueueCollider(c);
}

void PhysicsWorld::Unregister(Collider& c) {
  if (!c.registered_) return;
  assert(!stepping_ && "colliders cannot leave the world during a step");
  DropPairsOf(c);
  RemoveObject(c);
  if (c.body_) {
    EraseOne(c.body_->colliders_, &c);
    if (!c.trigger_) QueueBody(*c.body_);
    c.body_ = nullptr;
  }
  if (c.queued_) {
    EraseOne(queuedColliders_, &c);
    c.queued_ = false;
  }
  // A body's compound may still point at the shape until that body is rebuilt.
  if (c.shape_) retired_.push_back(std::move(c.shape_));
  c.registered_ = false;
  Deliver();
}

void PhysicsWorld::MarkChanged(Collider& c) {
  if (!c.registered_) return;
  c.shapeScale_ = {-1, -1, -1};
  QueueCollider(c);
}

void PhysicsWorld::Register(Rigidbody& b) {
  assert(!b.registered_ && "a body registers once");
  assert(!stepping_ && "bodies cannot join the world during a step");
  b.world_ = this;
  b.registered_ = true;
  b.depth_ = 0;
  for (const Transform* t = b.GetTransform().Parent(); t; t = t->Parent()) ++b.depth_;
  bodies_.push_back(&b);
  bodiesUnsorted_ = true;
  jointsDirty_ = true;

  // Colliders already in the world below this body now belong to it.
  for (Collider* c : b.GetGameObject().GetComponentsInChildren<Collider>()) {
    if (c->registered_) Attach(*c, FindBody(*c));
  }
  QueueBody(b);
}

void PhysicsWorld::Unregister(Rigidbody& b) {
  if (!b.registered_) return;
  assert(!stepping_ && "bodies cannot leave the world during a step");
  b.registered_ = false;
  // Its joints' constraints point at its Bullet body: down they go, to wait for it.
  for (Joint* j : joints_) {
    if (j->bodyA_ != &b && j->bodyB_ != &b) continue;
    Disconnect(*j);
    waitingJoints_.push_back(j);
    jointsDirty_ = true;
  }
  if (b.inBulletWorld_) {
    world_->removeRigidBody(b.body_.get());
    b.inBulletWorld_ = false;
  }
  EraseOne(bodies_, &b);
  if (b.queued_) {
    EraseOne(queuedBodies_, &b);
    b.queued_ = false;
  }
  b.body_->setCollisionShape(b.emptyShape_.get());
  b.compound_.reset();
  // Its colliders stay in the world: static now, or parts of a body further up.
  std::vector<Collider*> orphans;
  orphans.swap(b.colliders_);
  for (Collider* c : orphans) {
    c->body_ = nullptr;
    Attach(*c, FindBody(*c));
    QueueCollider(*c);
  }
}

void PhysicsWorld::MarkChanged(Rigidbody& b) {
  if (b.registered_) QueueBody(b);
}

void PhysicsWorld::ParentChanged(Collider& c) {
  if (!c.registered_) return;
  Attach(c, FindBody(c));
}

void PhysicsWorld::ParentChanged(Rigidbody& b) {
  if (!b.registered_) return;
  b.depth_ = 0;
  for (const Transform* t = b.GetTransform().Parent(); t; t = t->Parent()) ++b.depth_;
  bodiesUnsorted_ = true;
  // A body moved under another is still the nearest body of the colliders below it; its
  // own pose is now read through the new parent.
  QueueBody(b);
}

void PhysicsWorld::UpdateFilter(Rigidbody& b) {
  jointsDirty_ = true;
  if (b.kinematic_) {
    // Joints between two kinematic bodies rest until one of them moves by physics again.
    for (Joint* j : joints_) {
      if (j->bodyA_ != &b && j->bodyB_ != &b) continue;
      Rigidbody* other = j->bodyA_ == &b ? j->bodyB_ : j->bodyA_;
      if (!other->kinematic_) continue;
      Disconnect(*j);
      waitingJoints_.push_back(j);
    }
  }
  if (!b.inBulletWorld_ || b.body_->getCollisionShape() == b.emptyShape_.get()) {
    QueueBody(b);  // a body without parts enters or leaves Bullet with its flag (see Rebuild)
    return;
  }
  world_->removeRigidBody(b.body_.get());
  world_->addRigidBody(b.body_.get(), b.kinematic_ ? kKinematicGroup : kDynamicGroup,
                       b.kinematic_ ? kKinematicMask : kDynamicMask);
  if (!b.useGravity_) b.body_->setGravity(btVector3(0, 0, 0));
  b.ApplyActivation();
}

// ---------------------------------------------------------------- placing shapes

void PhysicsWorld::RemoveObject(Collider& c) {
  if (!c.object_) return;
  world_->removeCollisionObject(c.object_.get());
  c.object_.reset();
  EraseOne(standalone_, &c);
}

void PhysicsWorld::Place(Collider& c) {
  if (!c.registered_) return;
  const Transform& t = c.GetTransform();
  const Vector3 scale = AbsScale(t);
  const bool joins = c.body_ && !c.trigger_ && c.CanJoinBody();
  if (!c.shape_ || !(scale == c.shapeScale_)) {
    if (c.object_) world_->removeCollisionObject(c.object_.get());
    if (c.shape_) retired_.push_back(std::move(c.shape_));
    c.shape_ = c.MakeShape(scale);
    c.shapeScale_ = scale;
    if (c.shape_) c.shape_->setUserPointer(&c);
    if (c.object_) {
      if (c.shape_) {
        c.object_->setCollisionShape(c.shape_.get());
        world_->addCollisionObject(c.object_.get(), c.trigger_ ? kTriggerGroup : kStaticGroup,
                                   c.trigger_ ? kTriggerMask : kStaticMask);
      } else {
        c.object_.reset();
        EraseOne(standalone_, &c);
      }
    }
    if (joins) QueueBody(*c.body_);
  }
  if (joins || !c.shape_) {
    RemoveObject(c);
    return;
  }
  const Pose pose = WorldPose(t);
  if (!c.object_) {
    c.object_ = std::make_unique<btCollisionObject>();
    c.object_->setCollisionShape(c.shape_.get());
    if (c.trigger_) {
      // Awake for good, so its manifolds stay current next to sleeping bodies.
      c.object_->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
      c.object_->forceActivationState(DISABLE_DEACTIVATION);
      if (c.body_ && c.body_->kinematic_) c.object_->setUserIndex3(kRoomyBox);
    } else {
      // Asleep, as Bullet puts a static rigid body: it re-boxes only awake objects each step,
      // and this one is re-boxed here and in PushPoses when the game moves it.
      c.object_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      c.object_->forceActivationState(ISLAND_SLEEPING);
    }
    c.object_->setWorldTransform(ToBt(t.TransformPoint(c.center_), pose.rotation));
    world_->addCollisionObject(c.object_.get(), c.trigger_ ? kTriggerGroup : kStaticGroup,
                               c.trigger_ ? kTriggerMask : kStaticMask);
    standalone_.push_back(&c);
  } else {
    c.object_->setWorldTransform(ToBt(t.TransformPoint(c.center_), pose.rotation));
    world_->updateSingleAabb(c.object_.get());
  }
  c.lastPosition_ = pose.position;
  c.lastRotation_ = pose.rotation;
  c.seenChange_ = t.LastChange();
}

void PhysicsWorld::Rebuild(Rigidbody& b) {
  if (!b.registered_) return;
  btRigidBody& body = *b.body_;
  if (b.inBulletWorld_) {
    world_->removeRigidBody(&body);
    b.inBulletWorld_ = false;
  }
  const Pose pose = WorldPose(b.GetTransform());
  const btTransform frame = BodyFrame(pose, b.centerOfMass_);
  const btTransform toBody = frame.inverse();

  std::vector<Collider*> parts;
  for (Collider* c : b.colliders_) {
    if (!c->trigger_ && c->CanJoinBody() && c->shape_) parts.push_back(c);
  }
  btCollisionShape* shape = b.emptyShape_.get();
  std::unique_ptr<btCompoundShape> compound;
  if (!parts.empty()) {
    auto partFrame = [&](const Collider& c) {
      const Transform& t = c.GetTransform();
      return toBody * ToBt(t.TransformPoint(c.center_), t.Rotation());
    };
    const btTransform only = partFrame(*parts.front());
    const bool centred = parts.size() == 1 && only.getOrigin().length2() < 1e-10f &&
                         std::fabs(std::fabs(only.getRotation().w()) - 1.0f) < 1e-6f;
    if (centred) {
      shape = parts.front()->shape_.get();
    } else {
      compound = std::make_unique<btCompoundShape>(parts.size() > 8, static_cast<int>(parts.size()));
      for (Collider* c : parts) compound->addChildShape(partFrame(*c), c->shape_.get());
      shape = compound.get();
    }
  }
  body.setCollisionShape(shape);
  b.compound_ = std::move(compound);
  body.setWorldTransform(frame);
  body.setInterpolationWorldTransform(frame);
  b.lastPosition_ = pose.position;
  b.lastRotation_ = pose.rotation;
  b.seenChange_ = b.GetTransform().LastChange();
  b.ApplyMassProperties();
  b.ApplyContinuousCollision();
  // A kinematic body without a solid part can touch nothing: it waits outside Bullet until
  // it is released or gets a part (a living character's ragdoll bones), costing nothing.
  if (b.kinematic_ && parts.empty()) return;
  world_->addRigidBody(&body, b.kinematic_ ? kKinematicGroup : kDynamicGroup,
                       b.kinematic_ ? kKinematicMask : kDynamicMask);
  if (!b.useGravity_) body.setGravity(btVector3(0, 0, 0));
  b.inBulletWorld_ = true;
  b.ApplyActivation();
  body.activate(true);
  jointsDirty_ = true;
}

void PhysicsWorld::Refresh() {
  assert(!stepping_);
  if (!queuedColliders_.empty() || !queuedBodies_.empty()) {
    // Index loops: placing a collider may queue its body.
    for (size_t i = 0; i < queuedColliders_.size(); ++i) {
      Collider* c = queuedColliders_[i];
      c->queued_ = false;
      Place(*c);
    }
    queuedColliders_.clear();
    for (size_t i = 0; i < queuedBodies_.size(); ++i) {
      Rigidbody* b = queuedBodies_[i];
      b->queued_ = false;
      Rebuild(*b);
    }
    queuedBodies_.clear();
  }
  retired_.clear();
  if (jointsDirty_) {
    jointsDirty_ = false;
    ConnectWaitingJoints();
  }
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::Register(Joint& j) {
  assert(!j.registered_ && "a joint registers once");
  assert(!stepping_ && "joints cannot join the world during a step");
  j.world_ = this;
  j.registered_ = true;
  joints_.push_back(&j);
  waitingJoints_.push_back(&j);
  jointsDirty_ = true;
}

void PhysicsWorld::Unregister(Joint& j) {
  if (!j.registered_) return;
  assert(!stepping_ && "joints cannot leave the world during a step");
  Disconnect(j);
  EraseOne(joints_, &j);
  EraseOne(waitingJoints_, &j);
  j.registered_ = false;
}

void PhysicsWorld::Disconnect(Joint& j) {
  if (!j.constraint_) return;
  world_->removeConstraint(j.constraint_.get());
  j.constraint_.reset();
  j.bodyA_ = nullptr;
  j.bodyB_ = nullptr;
}

void PhysicsWorld::ConnectWaitingJoints() {
  std::erase_if(waitingJoints_, [this](Joint* j) { return Connect(*j); });
}

bool PhysicsWorld::Connect(Joint& j) {
  if (j.constraint_) return true;
  Rigidbody* a = j.GetGameObject().GetComponent<Rigidbody>();
  Rigidbody* b = j.connectedBody.Get();
  if (!a || !b || a == b) {
    if (!j.warned_) {
      Debug::LogError("Joint on '" + j.GetGameObject().Name() + "': " +
                      (!a ? std::string("its object has no Rigidbody")
                          : !b ? std::string("no connected body") : std::string("it is connected to its own body")) +
                      "; it holds nothing");
      j.warned_ = true;
    }
    return false;
  }
  if (!a->registered_ || !b->registered_ || !a->inBulletWorld_ || !b->inBulletWorld_) return false;
  if (a->kinematic_ && b->kinematic_) return false;
  if (!j.framed_) {
    // The rest pose: the anchor and axis as the transforms stand now, in each body's frame.
    const Transform& t = j.GetTransform();
    const Vector3 worldAxis = (t.Rotation() * j.axis).Normalized();
    const btVector3 along = j.kind == Joint::Kind::Hinge ? btVector3(0, 0, 1) : btVector3(1, 0, 0);
    const btQuaternion turn = worldAxis.SqrMagnitude() > 0 ? shortestArcQuat(along, ToBt(worldAxis))
                                                           : ToBt(t.Rotation());
    const btTransform joint(turn, ToBt(t.TransformPoint(j.anchor)));
    const btTransform inA = BodyFrame(WorldPose(a->GetTransform()), a->centerOfMass_).inverse() * joint;
    const btTransform inB = BodyFrame(WorldPose(b->GetTransform()), b->centerOfMass_).inverse() * joint;
    j.framePositionA_ = FromBt(inA.getOrigin());
    j.frameRotationA_ = FromBt(inA.getRotation());
    j.framePositionB_ = FromBt(inB.getOrigin());
    j.frameRotationB_ = FromBt(inB.getRotation());
    j.framed_ = true;
  }
  const btTransform frameA = ToBt(j.framePositionA_, j.frameRotationA_);
  const btTransform frameB = ToBt(j.framePositionB_, j.frameRotationB_);
  constexpr float kRad = SIMD_PI / 180.0f;
  if (j.kind == Joint::Kind::Hinge) {
    auto hinge = std::make_unique<btHingeConstraint>(*a->body_, *b->body_, frameA, frameB, false);
    const float lower = std::clamp(j.lowerDegrees, -180.0f, 180.0f);
    const float upper = std::clamp(j.upperDegrees, lower, 180.0f);
    hinge->setLimit(lower * kRad, upper * kRad);
    j.constraint_ = std::move(hinge);
  } else {
    auto cone = std::make_unique<btConeTwistConstraint>(*a->body_, *b->body_, frameA, frameB);
    const float swing = std::clamp(j.swingDegrees, 0.0f, 175.0f) * kRad;
    cone->setLimit(swing, swing, std::clamp(j.twistDegrees, 0.0f, 175.0f) * kRad);
    j.constraint_ = std::move(cone);
  }
  j.bodyA_ = a;
  j.bodyB_ = b;
  world_->addConstraint(j.constraint_.get(), true);  // the joined bodies never collide
  return true;
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::PushPoses() {
  for (size_t i = 0; i < standalone_.size(); ++i) {
    Collider& c = *standalone_[i];
    const Transform& t = c.GetTransform();
    // Not set, re-parented or under a parent that was since the last look: nothing to do.
    const std::uint64_t change = t.LastChange();
    if (change == c.seenChange_) continue;
    c.seenChange_ = change;
    if (!(AbsScale(t) == c.shapeScale_)) {
      Place(c);  // rebuilds the shape at the new scale
      continue;
    }
    const Pose pose = WorldPose(t);
    if (pose.position == c.lastPosition_ && pose.rotation == c.lastRotation_) continue;
    c.object_->setWorldTransform(ToBt(t.TransformPoint(c.center_), pose.rotation));
    world_->updateSingleAabb(c.object_.get());
    c.lastPosition_ = pose.position;
    c.lastRotation_ = pose.rotation;
  }
  retired_.clear();
  for (Rigidbody* b : bodies_) {
    if (!b->inBulletWorld_) continue;
    btRigidBody& body = *b->body_;
    // Its transform, or a parent's, was set since the last look (a script's move, a
    // kinematic body's walk): it moved if the world pose differs.
    if (const std::uint64_t change = b->GetTransform().LastChange(); change != b->seenChange_) {
      b->seenChange_ = change;
      const Pose pose = WorldPose(b->GetTransform());
      if (!(pose.position == b->lastPosition_ && pose.rotation == b->lastRotation_)) {
        body.setWorldTransform(BodyFrame(pose, b->centerOfMass_));
        // A kinematic body moves (Bullet takes its speed from the move); a moving body that a
        // script put somewhere else is teleported there with its velocity.
        if (!b->kinematic_) {
          body.setInterpolationWorldTransform(body.getWorldTransform());
          body.activate(true);
        }
        b->lastPosition_ = pose.position;
        b->lastRotation_ = pose.rotation;
      }
    }
    b->awakeBeforeStep_ = body.isActive();
    b->preStepVelocity_ = b->kinematic_ ? Vector3() : FromBt(body.getLinearVelocity());
  }
}

void PhysicsWorld::PullPoses() {
  if (bodiesUnsorted_) {
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](const Rigidbody* x, const Rigidbody* y) { return x->depth_ < y->depth_; });
    bodiesUnsorted_ = false;
  }
  for (Rigidbody* b : bodies_) {
    if (!b->inBulletWorld_ || b->kinematic_) continue;
    const btRigidBody& body = *b->body_;
    if (!b->awakeBeforeStep_ && !body.isActive()) continue;
    const btTransform& frame = body.getWorldTransform();
    const Quaternion rotation = FromBt(frame.getRotation());
    Transform& t = b->GetTransform();
    t.SetPosition(FromBt(frame.getOrigin()) - rotation * b->centerOfMass_);
    t.SetRotation(rotation);
    // Read back, so rounding in a parent chain is not taken for a script's move next step.
    const Pose written = WorldPose(t);
    b->lastPosition_ = written.position;
    b->lastRotation_ = written.rotation;
    b->seenChange_ = t.LastChange();
  }
}

void PhysicsWorld::AddPreStepAction(btActionInterface& action) {
  if (std::find(preStepActions_.begin(), preStepActions_.end(), &action) == preStepActions_.end()) {
    preStepActions_.push_back(&action);
  }
}

void PhysicsWorld::RemovePreStepAction(btActionInterface& action) { EraseOne(preStepActions_, &action); }

void PhysicsWorld::FixedStep(float stepSeconds) {
  Refresh();
  PushPoses();
  stepping_ = true;
  for (btActionInterface* action : preStepActions_) action->updateAction(world_.get(), stepSeconds);
  world_->stepSimulation(stepSeconds, 0, stepSeconds);
  stepping_ = false;
  ++stepCount_;
  PullPoses();
  CollectEvents();
  Deliver();
}

// ---------------------------------------------------------------- events

void PhysicsWorld::CollectEvents() {
  overlaps_.clear();
  touching_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject& o0 = *m->getBody0();
    const btCollisionObject& o1 = *m->getBody1();
    Collider* last0 = nullptr;
    Collider* last1 = nullptr;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      Collider* c0 = ColliderOf(o0, pt.m_index0);
      Collider* c1 = ColliderOf(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1 || (c0 == last0 && c1 == last1)) continue;
      last0 = c0;
      last1 = c1;
      if (c0->body_ && c0->body_ == c1->body_) continue;  // a body never meets itself
      // A trigger by its collider, not by Bullet's response flag: a body without contact
      // response (Rigidbody::SetContactResponse) still has solid parts and reports contacts.
      const bool trigger0 = c0->trigger_;
      const bool trigger1 = c1->trigger_;
      if (trigger0 && trigger1) continue;
      if (trigger0 || trigger1) {
        Collider* trig = trigger0 ? c0 : c1;
        Collider* other = trigger0 ? c1 : c0;
        overlaps_.push_back({PairKey(trig->id_, other->id_), trig, other});
      } else {
        const bool swap = c1->id_ < c0->id_;
        const Vector3 normal = FromBt(pt.m_normalWorldOnB);  // from body 1 towards body 0
        ContactPair cp{swap ? PairKey(c1->id_, c0->id_) : PairKey(c0->id_, c1->id_),
                       swap ? c1 : c0, swap ? c0 : c1, FromBt(pt.getPositionWorldOnB()),
                       swap ? -normal : normal, static_cast<std::uint32_t>(touching_.size())};
        touching_.push_back(cp);
      }
    }
  }

  auto byKey = [](const auto& x, const auto& y) { return x.key < y.key; };
  auto sameKey = [](const auto& x, const auto& y) { return x.key == y.key; };
  std::sort(overlaps_.begin(), overlaps_.end(), byKey);
  overlaps_.erase(std::unique(overlaps_.begin(), overlaps_.end(), sameKey), overlaps_.end());
  // In the order they were found within a pair, as a stable sort would leave them, without
  // the buffer a stable sort takes from the heap each step.
  std::sort(touching_.begin(), touching_.end(),
            [](const ContactPair& x, const ContactPair& y) { return x.key < y.key || (x.key == y.key && x.found < y.found); });
  touching_.erase(std::unique(touching_.begin(), touching_.end(), sameKey), touching_.end());

  auto bodyObject = [](Collider* c) -> GameObject* {
    return c->body_ ? &c->body_->GetGameObject() : nullptr;
  };
  auto exitOf = [&](const TriggerPair& p) {
    if (!p.announced) return;
    Event e{Event::Kind::TriggerExit, p.trigger, p.other, bodyObject(p.trigger), bodyObject(p.other)};
    e.key = p.key;
    events_.push_back(std::move(e));
  };
  // Merge the pairs of the last step with this step's: gone ones exit now.
  size_t i = 0, j = 0;
  while (i < triggerPairs_.size() || j < overlaps_.size()) {
    if (j == overlaps_.size() || (i < triggerPairs_.size() && triggerPairs_[i].key < overlaps_[j].key)) {
      exitOf(triggerPairs_[i++]);
    } else if (i == triggerPairs_.size() || overlaps_[j].key < triggerPairs_[i].key) {
      overlaps_[j].announced = false;
      overlaps_[j++].fresh = true;
    } else {
      overlaps_[j].announced = triggerPairs_[i++].announced;
      overlaps_[j++].fresh = false;
    }
  }
  triggerPairs_.swap(overlaps_);
  for (const TriggerPair& p : triggerPairs_) {
    if (p.fresh || !p.announced) {
      Event e{Event::Kind::TriggerEnter, p.trigger, p.other};
      e.key = p.key;
      events_.push_back(std::move(e));
    }
  }
  for (const TriggerPair& p : triggerPairs_) {
    if (!p.fresh && p.announced) {
      Event e{Event::Kind::TriggerStay, p.trigger, p.other};
      e.key = p.key;
      events_.push_back(std::move(e));
    }
  }

  auto velocityOf = [](const Collider* c) {
    const Rigidbody* b = c->body_;
    if (!b) return Vector3();
    return b->kinematic_ ? FromBt(b->body_->getLinearVelocity()) : b->preStepVelocity_;
  };
  i = 0;
  for (const ContactPair& cp : touching_) {
    while (i < contacts_.size() && contacts_[i].key < cp.key) ++i;
    if (i < contacts_.size() && contacts_[i].key == cp.key) continue;
    Event e{Event::Kind::CollisionEnter, cp.a, cp.b};
    e.key = cp.key;
    e.point = cp.point;
    e.normal = cp.normal;
    e.velocityA = velocityOf(cp.a);
    e.velocityB = velocityOf(cp.b);
    events_.push_back(std::move(e));
  }
  contacts_.swap(touching_);
}

void PhysicsWorld::DropPairsOf(Collider& c) {
  std::erase_if(triggerPairs_, [&](const TriggerPair& p) {
    if (p.trigger != &c && p.other != &c) return false;
    if (p.announced) {
      Event e{Event::Kind::TriggerExit, p.trigger, p.other,
              p.trigger->body_ ? &p.trigger->body_->GetGameObject() : nullptr,
              p.other->body_ ? &p.other->body_->GetGameObject() : nullptr};
      e.key = p.key;
      events_.push_back(std::move(e));
    }
    return true;
  });
  std::erase_if(contacts_, [&](const ContactPair& p) { return p.a == &c || p.b == &c; });
}

namespace {

// Calls `call` on every active, enabled behaviour of the collider's object and then of
// `bodyObject` (when it is another object), re-checking everything before each call: a
// callback may destroy or hide any of them.
template <class F>
void SendTo(const Handle<Collider>& self, const Handle<Collider>& other, GameObject* bodyObject, F&& call) {
  Collider* c = self.Get();
  if (!c) return;
  GameObject* objects[2] = {&c->GetGameObject(), bodyObject};
  if (objects[1] == objects[0]) objects[1] = nullptr;
  for (GameObject* o : objects) {
    // A hidden object, or one on its way out, hears nothing more.
    auto listening = [](const GameObject& g) { return g.ActiveInHierarchy() && !g.IsDestroying(); };
    if (!o || !listening(*o)) continue;
    Handle<GameObject> live(o);
    for (size_t k = 0; live && listening(*o) && k < o->Components().size(); ++k) {
      auto* b = dynamic_cast<Behaviour*>(o->Components()[k].get());
      if (!b || !b->IsActiveAndEnabled() || b->IsDestroying()) continue;
      Collider* otherCollider = other.Get();
      if (!otherCollider || !self) return;
      call(*b, *otherCollider);
    }
  }
}

}  // namespace

void PhysicsWorld::Deliver() {
  if (delivering_) return;  // the walk in progress picks new events up
  delivering_ = true;
  for (size_t i = 0; i < events_.size(); ++i) {
    Event e = std::move(events_[i]);  // callbacks may add events and move the vector
    DeliverOne(e);
  }
  events_.clear();
  delivering_ = false;
}

void PhysicsWorld::DeliverOne(const Event& e) {
  Collider* a = e.a.Get();
  Collider* b = e.b.Get();
  if (!a || !b) return;
  auto bodyOf = [](Collider* c) -> GameObject* {
    return c && c->body_ ? &c->body_->GetGameObject() : nullptr;
  };
  auto findPair = [this](std::uint64_t key) -> TriggerPair* {
    auto it = std::lower_bound(triggerPairs_.begin(), triggerPairs_.end(), key,
                               [](const TriggerPair& p, std::uint64_t k) { return p.key < k; });
    return it != triggerPairs_.end() && it->key == key ? &*it : nullptr;
  };
  switch (e.kind) {
    case Event::Kind::TriggerEnter: {
      if (!a->registered_ || !b->registered_) return;
      TriggerPair* pair = findPair(e.key);
      if (!pair || pair->announced || pair->trigger != a || pair->other != b) return;
      pair->announced = true;
      SendTo(e.a, e.b, bodyOf(a), [](Behaviour& x, Collider& o) { BehaviourMessages::TriggerEnter(x, o); });
      SendTo(e.b, e.a, bodyOf(e.b.Get()), [](Behaviour& x, Collider& o) { BehaviourMessages::TriggerEnter(x, o); });
      break;
    }
    case Event::Kind::TriggerStay: {
      if (!a->registered_ || !b->registered_) return;
      TriggerPair* pair = findPair(e.key);
      if (!pair || !pair->announced || pair->trigger != a || pair->other != b) return;
      SendTo(e.a, e.b, bodyOf(a), [](Behaviour& x, Collider& o) { BehaviourMessages::TriggerStay(x, o); });
      SendTo(e.b, e.a, bodyOf(e.b.Get()), [](Behaviour& x, Collider& o) { BehaviourMessages::TriggerStay(x, o); });
      break;
    }
    case Event::Kind::TriggerExit:
      SendTo(e.a, e.b, e.aBody.Get(), [](Behaviour& x, Collider& o) { BehaviourMessages::TriggerExit(x, o); });
      SendTo(e.b, e.a, e.bBody.Get(), [](Behaviour& x, Collider& o) { BehaviourMessages::TriggerExit(x, o); });
      break;
    case Event::Kind::CollisionEnter: {
      if (!a->registered_ || !b->registered_) return;
      auto side = [&](const Handle<Collider>& self, const Handle<Collider>& other, Vector3 normal,
                      Vector3 relative) {
        Collider* s = self.Get();
        if (!s || !s->registered_) return;
        SendTo(self, other, bodyOf(s), [&](Behaviour& x, Collider& o) {
          Collision collision;
          collision.collider = &o;
          collision.rigidbody = o.body_;
          collision.gameObject = &o.ReportedObject();
          collision.point = e.point;
          collision.normal = normal;
          collision.relativeVelocity = relative;
          BehaviourMessages::CollisionEnter(x, collision);
        });
      };
      side(e.a, e.b, e.normal, e.velocityB - e.velocityA);
      side(e.b, e.a, -e.normal, e.velocityA - e.velocityB);
      break;
    }
  }
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::CastSegment(Vector3 from, Vector3 to, std::uint32_t layerMask, bool hitTriggers,
                               const Rigidbody* ignore, RaycastHit* hit) {
  assert(!stepping_ && "use CastSegmentNow inside a step");
  Refresh();
  return CastSegmentNow(from, to, layerMask, hitTriggers, ignore ? ignore->body_.get() : nullptr, hit);
}

bool PhysicsWorld::CastSegmentNow(Vector3 from, Vector3 to, std::uint32_t layerMask, bool hitTriggers,
                                  const btCollisionObject* ignore, RaycastHit* hit) const {
  const float length = Vector3::Distance(from, to);
  if (!(length > 1e-6f) || !std::isfinite(length)) return false;
  ClosestColliderRay ray(ToBt(from), ToBt(to), layerMask, hitTriggers, ignore);
  world_->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
  if (!ray.collider) return false;
  if (hit) {
    hit->collider = ray.collider;
    hit->rigidbody = ray.collider->AttachedRigidbody();
    hit->point = from + (to - from) * ray.m_closestHitFraction;
    hit->normal = FromBt(ray.normal.normalized());
    hit->distance = length * ray.m_closestHitFraction;
  }
  return true;
}
