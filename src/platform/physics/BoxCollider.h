// A box collider: `Size` in the object's own space, centred on Center().
#pragma once

#include "platform/physics/Collider.h"

class BoxCollider : public Collider {
 public:
  // Full edge lengths, metres before the object's scale. [Limit: > 0 each]
  Vector3 Size() const { return size_; }
  void SetSize(Vector3 size);

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(Vector3 scale) const override;

 private:
  Vector3 size_ = Vector3::One();
};
