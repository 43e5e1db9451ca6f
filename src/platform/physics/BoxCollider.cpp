/*
 * Turns a box's edge lengths into a Bullet box, rebuilt through MakeShape after a size change.
 */
#include "platform/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/physics/BulletMath.h"

void BoxCollider::SetSize(Vector3 size) {
  // NaN fails the comparisons; an infinite edge makes the sum infinite. A refused size leaves the
  // old one standing.
  if (!(size.x > 0 && size.y > 0 && size.z > 0) || !std::isfinite(size.x + size.y + size.z)) {
    Debug::LogError("BoxCollider on '" + GetGameObject().Name() + "': every edge must be above 0 m");
    return;
  }
  size_ = size;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(Vector3 scale) const {
  // A flattened object still gets a thin box rather than a degenerate one.
  auto half = [](float edge, float s) { return std::max(edge * s * 0.5f, 1e-3f); };
  // Bullet takes half extents: a 2 m edge at scale 3 gives 3 m.
  return std::make_unique<btBoxShape>(
      btVector3(half(size_.x, scale.x), half(size_.y, scale.y), half(size_.z, scale.z)));
}
