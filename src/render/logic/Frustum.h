// The view volume of a view-projection matrix as six planes, for keeping what lies wholly
// outside the picture from being drawn.
#pragma once

#include "platform/Math.h"
#include "platform/rendering/Matrix4x4.h"

class Frustum {
 public:
  explicit Frustum(const Matrix4x4& viewProj);
  // Whether any of the sphere at `centre` of `radius` metres may lie inside the volume (near
  // the corners it errs toward true).
  bool SphereVisible(Vector3 centre, float radius) const;

 private:
  float planes_[6][4];  // a x + b y + c z + d >= 0 inside, (a, b, c) of unit length
};
