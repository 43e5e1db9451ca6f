#include "platform/physics/ClosestColliderRay.h"

#include "platform/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

ClosestColliderRay::ClosestColliderRay(const btVector3& from, const btVector3& to,
                                       std::uint32_t layerMask, bool hitTriggers,
                                       const btCollisionObject* ignore)
    : m_rayFromWorld(from), m_rayToWorld(to), layerMask_(layerMask), hitTriggers_(hitTriggers),
      ignore_(ignore) {}

bool ClosestColliderRay::Accepts(const Collider& c) const {
  if (c.IsTrigger() && !hitTriggers_) return false;
  return (Layers::Mask(c.GetGameObject().Layer()) & layerMask_) != 0;
}

bool ClosestColliderRay::needsCollision(btBroadphaseProxy* proxy) const {
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (object == ignore_) return false;
  if (!hitTriggers_ && !object->hasContactResponse()) return false;
  // A single shape is judged here, before the narrow test; compound parts one by one below.
  if (object->getCollisionShape()->isCompound()) return true;
  const Collider* c = PhysicsWorld::ColliderOf(*object, -1);
  return c && Accepts(*c);
}

btScalar ClosestColliderRay::addSingleResult(btCollisionWorld::LocalRayResult& result,
                                             bool normalInWorldSpace) {
  if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
  // For a compound, Bullet reports the part's index as the triangle index.
  const int part = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
  Collider* c = PhysicsWorld::ColliderOf(*result.m_collisionObject, part);
  if (!c || !Accepts(*c)) return m_closestHitFraction;
  m_closestHitFraction = result.m_hitFraction;
  m_collisionObject = result.m_collisionObject;
  collider = c;
  normal = normalInWorldSpace
               ? result.m_hitNormalLocal
               : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
  return m_closestHitFraction;
}
