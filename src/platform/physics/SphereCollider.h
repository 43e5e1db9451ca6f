// A sphere collider; a non-uniform object scale takes its largest component.
#pragma once

#include "platform/physics/Collider.h"

class SphereCollider : public Collider {
 public:
  float Radius() const { return radius_; }  // metres before the object's scale [Limit: > 0]
  void SetRadius(float radius);

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(Vector3 scale) const override;

 private:
  float radius_ = 0.5f;
};
