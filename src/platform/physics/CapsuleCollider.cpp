/*
 * Keeps a capsule's radius and height as set; the limits that tie one to the other are applied
 * only when MakeShape builds the Bullet shape.
 */
#include "platform/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/Debug.h"
#include "platform/GameObject.h"

void CapsuleCollider::SetRadius(float radius) {
  if (!(radius > 0) || !std::isfinite(radius)) {
    Debug::LogError("CapsuleCollider on '" + GetGameObject().Name() + "': radius must be above 0 m");
    return;
  }
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (!(height > 0) || !std::isfinite(height)) {
    Debug::LogError("CapsuleCollider on '" + GetGameObject().Name() + "': height must be above 0 m");
    return;
  }
  height_ = height;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(Vector3 scale) const {
  // The caps stay round, so the wider of the two sideways scales sets the radius.
  const float radius = std::max(radius_ * std::max(scale.x, scale.z), 1e-3f);
  // Keeps the straight part from going negative: radius 0.5 with height 0.6 becomes height 1, a
  // plain sphere.
  const float height = std::max(height_ * scale.y, 2 * radius);
  // Bullet's capsule height is the straight part between the caps.
  return std::make_unique<btCapsuleShape>(radius, height - 2 * radius);
}
