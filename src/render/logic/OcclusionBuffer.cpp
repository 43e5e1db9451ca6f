#include "render/logic/OcclusionBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A corner this little beyond the near plane (in clip w, metres in front of the eye) is taken
// as reaching it, so rounding never decides.
constexpr float kNearMargin = 0.01f;
constexpr float kUncovered = 2.0f;  // beyond the far plane's depth of 1

struct Point {
  float x, y;
};

float Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The convex hull of `p`, anticlockwise (y upward), in `hull`; its count.
int ConvexHull(std::array<Point, 8> p, int n, std::array<Point, 16>& hull) {
  std::sort(p.begin(), p.begin() + n, [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  int k = 0;
  for (int i = 0; i < n; ++i) {
    while (k >= 2 && Cross(hull[static_cast<size_t>(k - 2)], hull[static_cast<size_t>(k - 1)], p[static_cast<size_t>(i)]) <= 0) --k;
    hull[static_cast<size_t>(k++)] = p[static_cast<size_t>(i)];
  }
  for (int i = n - 2, lower = k + 1; i >= 0; --i) {
    while (k >= lower && Cross(hull[static_cast<size_t>(k - 2)], hull[static_cast<size_t>(k - 1)], p[static_cast<size_t>(i)]) <= 0) --k;
    hull[static_cast<size_t>(k++)] = p[static_cast<size_t>(i)];
  }
  return std::max(k - 1, 0);
}

// A pixel coordinate kept within two pixels beyond a picture side of `size`, so that a corner
// projected far off the picture rounds to a number an int holds.
float NearPicture(float v, int size) { return std::clamp(v, -2.0f, static_cast<float>(size) + 2.0f); }
int PixelFloor(float v, int size) { return static_cast<int>(std::floor(NearPicture(v, size))); }
int PixelCeil(float v, int size) { return static_cast<int>(std::ceil(NearPicture(v, size))); }

// The eight corners of `box`, corner i taking the high side on axis a when bit a of i is set.
std::array<Vector3, 8> Corners(const Bounds& box) {
  std::array<Vector3, 8> c;
  const Vector3 lo = box.Min(), hi = box.Max();
  for (int i = 0; i < 8; ++i) {
    c[static_cast<size_t>(i)] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
  }
  return c;
}

}  // namespace

void OcclusionBuffer::Begin(const Matrix4x4& viewProj, Vector3 eye, float nearPlane, int width, int height) {
  viewProj_ = viewProj;
  eye_ = eye;
  nearPlane_ = std::max(nearPlane, 0.0f);
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  depth_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kUncovered);
}

OcclusionBuffer::Corner OcclusionBuffer::Project(Vector3 p) const {
  const Matrix4x4& m = viewProj_;
  const float x = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3);
  const float y = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3);
  const float z = m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3);
  const float w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
  if (!(w > nearPlane_ + kNearMargin)) return {0, 0, 0, false};
  const Corner c{(x / w * 0.5f + 0.5f) * static_cast<float>(width_), (y / w * 0.5f + 0.5f) * static_cast<float>(height_),
                 z / w, true};
  // A camera or object gone to infinity hides nothing and is hidden by nothing.
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return {0, 0, 0, false};
  return c;
}

void OcclusionBuffer::AddOccluder(const Matrix4x4& model, const Bounds& box) {
  if (depth_.empty()) return;
  // Which faces look toward the eye, in the box's own frame: the eye beyond a face's plane.
  const Vector3 eye = model.Inverse().MultiplyPoint3x4(eye_);
  const Vector3 lo = box.Min(), hi = box.Max();
  const int side[3] = {eye.x > hi.x ? 1 : eye.x < lo.x ? -1 : 0, eye.y > hi.y ? 1 : eye.y < lo.y ? -1 : 0,
                       eye.z > hi.z ? 1 : eye.z < lo.z ? -1 : 0};
  if (side[0] == 0 && side[1] == 0 && side[2] == 0) return;  // the eye is inside
  const std::array<Vector3, 8> corners = Corners(box);
  std::array<Point, 8> points;
  float farthest = -kUncovered;  // over the corners of the faces toward the eye
  for (int i = 0; i < 8; ++i) {
    const Corner c = Project(model.MultiplyPoint3x4(corners[static_cast<size_t>(i)]));
    if (!c.inFront) return;
    points[static_cast<size_t>(i)] = {c.x, c.y};
    bool onFrontFace = false;
    for (int a = 0; a < 3; ++a) onFrontFace = onFrontFace || (side[a] != 0 && ((i >> a) & 1) == (side[a] > 0 ? 1 : 0));
    if (onFrontFace) farthest = std::max(farthest, c.z);
  }
  std::array<Point, 16> hull;
  const int n = ConvexHull(points, 8, hull);
  if (n < 3) return;
  float minX = hull[0].x, maxX = minX, minY = hull[0].y, maxY = minY;
  for (int i = 1; i < n; ++i) {
    minX = std::min(minX, hull[static_cast<size_t>(i)].x);
    maxX = std::max(maxX, hull[static_cast<size_t>(i)].x);
    minY = std::min(minY, hull[static_cast<size_t>(i)].y);
    maxY = std::max(maxY, hull[static_cast<size_t>(i)].y);
  }
  const int x0 = std::max(0, PixelFloor(minX, width_)), x1 = std::min(width_ - 1, PixelCeil(maxX, width_));
  const int y0 = std::max(0, PixelFloor(minY, height_)), y1 = std::min(height_ - 1, PixelCeil(maxY, height_));
  if (x0 > x1 || y0 > y1) return;
  // A pixel is covered when its whole square lies inside every edge: the edge's value at the
  // square's centre, less its largest change toward a corner.
  struct Edge {
    float a, b, c, slack;
  };
  std::array<Edge, 16> edges;
  for (int i = 0; i < n; ++i) {
    const Point p = hull[static_cast<size_t>(i)], q = hull[static_cast<size_t>((i + 1) % n)];
    const float a = -(q.y - p.y), b = q.x - p.x;
    edges[static_cast<size_t>(i)] = {a, b, -(a * p.x + b * p.y), 0.5f * (std::fabs(a) + std::fabs(b))};
  }
  for (int y = y0; y <= y1; ++y) {
    const float cy = static_cast<float>(y) + 0.5f;
    for (int x = x0; x <= x1; ++x) {
      const float cx = static_cast<float>(x) + 0.5f;
      bool inside = true;
      for (int i = 0; i < n && inside; ++i) {
        const Edge& e = edges[static_cast<size_t>(i)];
        inside = e.a * cx + e.b * cy + e.c - e.slack >= 0;
      }
      if (!inside) continue;
      float& d = depth_[static_cast<size_t>(y * width_ + x)];
      d = std::min(d, farthest);
    }
  }
}

bool OcclusionBuffer::Hides(const Matrix4x4& model, const Bounds& box) const {
  if (depth_.empty()) return false;
  const std::array<Vector3, 8> corners = Corners(box);
  float minX = 0, maxX = 0, minY = 0, maxY = 0, nearest = 0;
  for (int i = 0; i < 8; ++i) {
    const Corner c = Project(model.MultiplyPoint3x4(corners[static_cast<size_t>(i)]));
    if (!c.inFront) return false;
    if (i == 0) {
      minX = maxX = c.x;
      minY = maxY = c.y;
      nearest = c.z;
    } else {
      minX = std::min(minX, c.x);
      maxX = std::max(maxX, c.x);
      minY = std::min(minY, c.y);
      maxY = std::max(maxY, c.y);
      nearest = std::min(nearest, c.z);
    }
  }
  // Every pixel the box's outline may touch, one more all round.
  const int x0 = std::max(0, PixelFloor(minX, width_) - 1), x1 = std::min(width_ - 1, PixelCeil(maxX, width_));
  const int y0 = std::max(0, PixelFloor(minY, height_) - 1), y1 = std::min(height_ - 1, PixelCeil(maxY, height_));
  if (x0 > x1 || y0 > y1) return false;
  for (int y = y0; y <= y1; ++y) {
    const float* row = depth_.data() + static_cast<size_t>(y * width_);
    for (int x = x0; x <= x1; ++x) {
      if (!(row[x] < nearest)) return false;
    }
  }
  return true;
}
