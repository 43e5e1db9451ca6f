#include "render/logic/ImageFill.h"

#include <algorithm>
#include <cmath>

namespace {

// Where the ray from the centre at `degrees` clockwise from straight up leaves the unit square.
Vector2 EdgePoint(float degrees) {
  const float a = degrees * Mathf::Deg2Rad;
  const float dx = std::sin(a), dy = -std::cos(a);  // y down
  const float m = std::max(std::fabs(dx), std::fabs(dy));
  return {0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
}

}  // namespace

void ImageFillPolygon(ImageFill fill, float amount, std::vector<Vector2>& out) {
  out.clear();
  amount = Mathf::Clamp01(amount);
  if (amount <= 0) return;
  switch (fill) {
    case ImageFill::Simple:
      out.insert(out.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
      return;
    case ImageFill::Horizontal:
      out.insert(out.end(), {{0, 0}, {amount, 0}, {amount, 1}, {0, 1}});
      return;
    case ImageFill::Radial: {
      if (amount >= 1) {
        out.insert(out.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        return;
      }
      const float sweep = amount * 360.0f;
      out.push_back({0.5f, 0.5f});
      out.push_back({0.5f, 0.0f});
      // The corners the sweep passes, then where it stops.
      for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        if (corner < sweep) out.push_back(EdgePoint(corner));
      }
      out.push_back(EdgePoint(sweep));
      return;
    }
  }
}
