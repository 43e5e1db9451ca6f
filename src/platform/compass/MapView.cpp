#include "platform/compass/MapView.h"

#include <algorithm>
#include <cmath>

void MapStrips::Clear() {
  points_.clear();
  ends_.clear();
}

std::span<const Vector2> MapStrips::Strip(size_t k) const {
  const size_t begin = k == 0 ? 0 : ends_[k - 1];
  return std::span<const Vector2>(points_).subspan(begin, ends_[k] - begin);
}

void MapStrips::Begin(Vector2 p) {
  points_.push_back(p);
  ends_.push_back(points_.size());
}

void MapStrips::Extend(Vector2 p) {
  if (ends_.empty()) {
    Begin(p);
    return;
  }
  points_.push_back(p);
  ends_.back() = points_.size();
}

Vector2 MapView::ToMap(Vector3 world) const {
  return {(world.x - centre.x) / metresPerPixel, (world.z - centre.z) / metresPerPixel};
}

bool MapView::Contains(Vector2 p) const { return std::fabs(p.x) <= halfSize.x && std::fabs(p.y) <= halfSize.y; }

Vector2 MapView::PinInside(Vector2 p, float inset) const {
  const float hx = halfSize.x - inset, hy = halfSize.y - inset;
  if (std::fabs(p.x) <= hx && std::fabs(p.y) <= hy) return p;
  // The largest share of the way out that keeps both coordinates inside.
  const float sx = std::fabs(p.x) > hx ? hx / std::fabs(p.x) : 1.0f;
  const float sy = std::fabs(p.y) > hy ? hy / std::fabs(p.y) : 1.0f;
  return p * std::min(sx, sy);
}

void MapView::Clip(std::span<const Vector2> line, MapStrips& out) const {
  // Each segment is cut on its own (Liang-Barsky). A segment that comes in from off the map
  // starts a new strip; one that begins on the map carries on the strip of the segment before.
  bool started = false;  // this line has a strip in `out`
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Vector2 a = line[i], b = line[i + 1];
    const Vector2 d = b - a;
    float t0 = 0, t1 = 1;
    const float p[4] = {-d.x, d.x, -d.y, d.y};
    const float q[4] = {a.x + halfSize.x, halfSize.x - a.x, a.y + halfSize.y, halfSize.y - a.y};
    bool visible = true;
    for (int k = 0; k < 4 && visible; ++k) {
      if (p[k] == 0) {
        visible = q[k] >= 0;  // parallel to this edge: inside its side or not at all
      } else {
        const float t = q[k] / p[k];
        if (p[k] < 0) {
          t0 = std::max(t0, t);
        } else {
          t1 = std::min(t1, t);
        }
        visible = t0 <= t1;
      }
    }
    if (!visible) continue;
    if (!started || t0 > 0) out.Begin(a + d * t0);
    out.Extend(a + d * t1);
    started = true;
  }
}
