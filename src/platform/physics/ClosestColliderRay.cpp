/*
 * Bullet calls needsCollision for the objects its broadphase proposes. Boxes are settled there by
 * TestBox, while other shapes go through Bullet's own test and come back in addSingleResult. Both
 * paths filter with Accepts and share m_closestHitFraction, which only shrinks, so the nearest hit
 * wins whichever path finds it, and of two equal hits the first stays.
 */
#include "platform/physics/ClosestColliderRay.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
bool IsBox(const btCollisionShape& s) { return s.getShapeType() == BOX_SHAPE_PROXYTYPE; }
}  // namespace

ClosestColliderRay::ClosestColliderRay(const btVector3& from, const btVector3& to,
                                       std::uint32_t layerMask, bool hitTriggers,
                                       const btCollisionObject* ignore)
    : m_rayFromWorld(from), m_rayToWorld(to), layerMask_(layerMask), hitTriggers_(hitTriggers),
      ignore_(ignore) {}

bool ClosestColliderRay::Accepts(const Collider& c) const {
  if (c.IsTrigger() && !hitTriggers_) return false;
  return (Layers::Mask(c.GetGameObject().Layer()) & layerMask_) != 0;
}

void ClosestColliderRay::TestBox(const btCollisionObject& object, const btTransform& boxToWorld,
                                 const btBoxShape& box, Collider& c) {
  const btTransform toBox = boxToWorld.inverse();
  // Moving both ends into the box's frame turns its faces into axis-aligned slabs. The transform
  // keeps fractions along the segment, so they compare directly with those Bullet reports.
  const btVector3 a = toBox * m_rayFromWorld;
  const btVector3 d = toBox * m_rayToWorld - a;
  const btVector3 half = box.getHalfExtentsWithMargin();
  // The segment is inside the box from the latest entry to the earliest exit over the three slabs.
  // With half 1, start -5 and d 10 on one axis, it enters at 0.4 and leaves at 0.6.
  btScalar enter = -1, leave = 1;  // along the segment, 0..1
  int axis = -1;
  btScalar side = 0;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(d[k]) < btScalar(1e-12)) {
      if (a[k] < -half[k] || a[k] > half[k]) return;  // parallel to the slab and outside it
      continue;
    }
    btScalar t0 = (-half[k] - a[k]) / d[k];
    btScalar t1 = (half[k] - a[k]) / d[k];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = k;
      side = d[k] > 0 ? -1 : 1;  // the face the ray comes in through
    }
    leave = std::min(leave, t1);
  }
  // A start inside the box leaves `enter` negative, or `axis` unset when every entry lies at -1 or
  // before; `enter > leave` means the slabs are never all crossed at once.
  if (axis < 0 || enter < 0 || enter > leave || enter >= m_closestHitFraction) return;
  btVector3 local(0, 0, 0);
  local[axis] = side;
  m_closestHitFraction = enter;
  m_collisionObject = &object;
  collider = &c;
  // Only the rotation applies, since a normal is a direction; the box's position must not be
  // added.
  normal = boxToWorld.getBasis() * local;
}

bool ClosestColliderRay::needsCollision(btBroadphaseProxy* proxy) const {
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (object == ignore_) return false;
  // A trigger has an object of its own without contact response; a body without response
  // (a walker that steps aside) is still solid to casts.
  if (!hitTriggers_ && !object->hasContactResponse() && object->getInternalType() != btCollisionObject::CO_RIGID_BODY) {
    return false;
  }
  // Bullet asks through a const callback it owns no copy of; the hit it keeps is ours.
  auto* self = const_cast<ClosestColliderRay*>(this);
  const btCollisionShape* shape = object->getCollisionShape();
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    bool others = false;
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
      const btCollisionShape* part = compound->getChildShape(i);
      if (!IsBox(*part)) {
        others = true;
        // A single non-box part sends the whole compound to Bullet, boxes included;
        // addSingleResult then drops the box hits.
        continue;
      }
      Collider* c = PhysicsWorld::ColliderOf(*object, i);
      if (!c || !Accepts(*c)) continue;
      self->TestBox(*object, object->getWorldTransform() * compound->getChildTransform(i),
                    *static_cast<const btBoxShape*>(part), *c);
    }
    return others;  // the other parts are judged one by one below
  }
  Collider* c = PhysicsWorld::ColliderOf(*object, -1);
  if (!c || !Accepts(*c)) return false;
  if (!IsBox(*shape)) return true;
  self->TestBox(*object, object->getWorldTransform(), *static_cast<const btBoxShape*>(shape), *c);
  // False keeps Bullet from testing the same box again.
  return false;
}

btScalar ClosestColliderRay::addSingleResult(btCollisionWorld::LocalRayResult& result,
                                             bool normalInWorldSpace) {
  // Each return hands Bullet the current nearest fraction; a rejected hit must leave it unchanged,
  // or it would hide colliders behind it.
  if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
  // For a compound, Bullet reports the part's index as the triangle index.
  const int part = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
  const btCollisionShape* shape = result.m_collisionObject->getCollisionShape();
  if (shape->isCompound() && part >= 0 &&
      part < static_cast<const btCompoundShape*>(shape)->getNumChildShapes() &&
      IsBox(*static_cast<const btCompoundShape*>(shape)->getChildShape(part))) {
    return m_closestHitFraction;  // met exactly in needsCollision
  }
  Collider* c = PhysicsWorld::ColliderOf(*result.m_collisionObject, part);
  // Needed again here: for a compound, needsCollision has not filtered its non-box parts.
  if (!c || !Accepts(*c)) return m_closestHitFraction;
  m_closestHitFraction = result.m_hitFraction;
  m_collisionObject = result.m_collisionObject;
  collider = c;
  normal = normalInWorldSpace
               ? result.m_hitNormalLocal
               : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
  return m_closestHitFraction;
}
