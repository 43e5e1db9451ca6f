// The nearest collider along a Bullet ray that passes a layer mask, the trigger rule and an
// ignored object; parts of a body are judged one by one.
#pragma once

#include <btBulletCollisionCommon.h>

#include <cstdint>

class Collider;

class ClosestColliderRay final : public btCollisionWorld::RayResultCallback {
 public:
  ClosestColliderRay(const btVector3& from, const btVector3& to, std::uint32_t layerMask,
                     bool hitTriggers, const btCollisionObject* ignore);

  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

  btVector3 m_rayFromWorld;
  btVector3 m_rayToWorld;
  Collider* collider = nullptr;  // the nearest accepted one, or null
  btVector3 normal{0, 0, 0};     // world space

 private:
  bool Accepts(const Collider& c) const;

  std::uint32_t layerMask_;
  bool hitTriggers_;
  const btCollisionObject* ignore_;
};
