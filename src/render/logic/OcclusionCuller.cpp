/*
 * Tests each enabled occluder as a sphere against the draw distance and the frustum, then
 * rasterises the nearest survivors into picture_. Begin must run before a frame's Hides calls,
 * because the picture and the counts last until the next Begin.
 */
#include "render/logic/OcclusionCuller.h"

#include <algorithm>
#include <cmath>

#include "platform/Transform.h"
#include "platform/rendering/Occluder.h"
#include "render/logic/Frustum.h"

void OcclusionCuller::Begin(const Matrix4x4& viewProj, Vector3 eye, float zNear, float drawDistanceMetres) {
  drawn_ = 0;
  hiddenObjects_ = 0;
  hiddenTriangles_ = 0;
  const Frustum frustum(viewProj);
  inView_.clear();
  for (const Occluder* o : Occluder::Enabled()) {
    const Transform& t = o->GetTransform();
    const Vector3 scale = t.LossyScale();
    const Matrix4x4 model = Matrix4x4::TRS(t.Position(), t.Rotation(), scale);
    const Vector3 centre = model.MultiplyPoint3x4(o->box.center);
    // The largest axis scale keeps the sphere round the box at any rotation: extents of length 5
    // scaled (1, -2, 1) give radius 10.
    const float radius =
        o->box.extents.Magnitude() * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    const float distance = Vector3::Distance(centre, eye);
    if (distance - radius > drawDistanceMetres || !frustum.SphereVisible(centre, radius)) continue;
    inView_.push_back({distance, model, o->box});
  }
  // picture_ still holds an earlier frame here; drawn_ at 0 stops Hides from reading it.
  if (inView_.empty()) return;
  const std::size_t used = std::min(inView_.size(), kMostOccluders);
  // Only the first `used` entries end up sorted, which is all the loop below reads.
  std::partial_sort(inView_.begin(), inView_.begin() + static_cast<std::ptrdiff_t>(used), inView_.end(),
                    [](const OccluderInView& a, const OccluderInView& b) { return a.distance < b.distance; });
  picture_.Begin(viewProj, eye, zNear, kPictureWidth, kPictureHeight);
  for (std::size_t i = 0; i < used; ++i) picture_.AddOccluder(inView_[i].model, inView_[i].box);
  drawn_ = static_cast<int>(used);
}

bool OcclusionCuller::Hides(const Matrix4x4& model, const Bounds& box, int triangles) {
  if (drawn_ == 0 || !picture_.Hides(model, box)) return false;
  ++hiddenObjects_;
  hiddenTriangles_ += triangles;
  return true;
}
