/*
 * Builds six planes from the rows of a view-projection matrix and tests spheres against them.
 */
#include "render/logic/Frustum.h"

#include <cmath>
#include <span>

Frustum::Frustum(const Matrix4x4& m) {
  for (int i = 0; i < 3; ++i) {
    for (int side = 0; side < 2; ++side) {
      float* p = planes_[i * 2 + side];
      const float sign = side == 0 ? 1.0f : -1.0f;
      for (int c = 0; c < 4; ++c) p[c] = m(3, c) + sign * m(i, c);
      const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      if (len > 0) {
        // Scaling d along with the normal makes the sum in SphereVisible a true distance,
        // comparable with the radius.
        for (float& v : std::span<float>(p, 4)) v /= len;
      }
    }
  }
}

bool Frustum::SphereVisible(Vector3 c, float r) const {
  for (const auto& p : planes_) {
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
  }
  return true;
}
