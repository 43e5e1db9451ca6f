// The nearest collider along a Bullet ray that passes a layer mask, the trigger rule and an
// ignored object; parts of a body are judged one by one. Boxes are met exactly (a slab test
// in the box's own frame): Bullet's iterative ray test against a convex shape drifts by
// millimetres on a box a few hundred metres across and misses one a few kilometres across,
// and the city's ground is such a box.
#pragma once

#include <btBulletCollisionCommon.h>

#include <cstdint>

class Collider;

class ClosestColliderRay final : public btCollisionWorld::RayResultCallback {
 public:
  ClosestColliderRay(const btVector3& from, const btVector3& to, std::uint32_t layerMask,
                     bool hitTriggers, const btCollisionObject* ignore);

  // Boxes are tested here, on the spot; only other shapes are left to Bullet.
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

  btVector3 m_rayFromWorld;
  btVector3 m_rayToWorld;
  Collider* collider = nullptr;  // the nearest accepted one, or null
  btVector3 normal{0, 0, 0};     // world space

 private:
  bool Accepts(const Collider& c) const;
  // Keeps the box's hit when it is the nearest so far. A ray that starts inside the box
  // does not hit it.
  void TestBox(const btCollisionObject& object, const btTransform& boxToWorld, const btBoxShape& box,
               Collider& c);

  std::uint32_t layerMask_;
  bool hitTriggers_;
  const btCollisionObject* ignore_;
};
