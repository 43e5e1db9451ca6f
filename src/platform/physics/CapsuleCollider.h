// A capsule collider standing along the object's y axis: people and poles.
#pragma once

#include "platform/physics/Collider.h"

class CapsuleCollider : public Collider {
 public:
  // Metres before the object's scale. The height is end to end, caps included, and never
  // reads less than twice the radius. [Limit: > 0 each]
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(Vector3 scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
};
