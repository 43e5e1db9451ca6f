/*
 * Holds a radius and turns it, with the object's scale, into a Bullet sphere.
 */
#include "platform/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/Debug.h"
#include "platform/GameObject.h"

void SphereCollider::SetRadius(float radius) {
  if (!(radius > 0) || !std::isfinite(radius)) {
    Debug::LogError("SphereCollider on '" + GetGameObject().Name() + "': radius must be above 0 m");
    return;
  }
  radius_ = radius;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(Vector3 scale) const {
  const float s = std::max({scale.x, scale.y, scale.z});
  // The floor of 0.001 keeps a zero or negative scale from giving a sphere without size. Radius
  // 0.5 at scale (1, 3, 2) gives 1.5.
  return std::make_unique<btSphereShape>(std::max(radius_ * s, 1e-3f));
}
