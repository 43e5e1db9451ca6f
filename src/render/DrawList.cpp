/*
 * Sorts each submitted piece into an opaque or a see-through list, with the bounds and eye
 * distance that later steps need. Begin must come first each frame, since both Add methods measure
 * from the eye it stores.
 */
#include "render/DrawList.h"

#include <algorithm>

#include "render/GpuMeshCache.h"

void DrawList::Begin(Vector3 eye, float drawDistanceMetres) {
  eye_ = eye;
  drawDistance_ = drawDistanceMetres;
  opaque_.clear();
  transparent_.clear();
}

void DrawList::Add(const std::shared_ptr<const Mesh>& mesh, int subMesh, const Matrix4x4& model, float scale,
                   const Surface& surface) {
  const Vector3 centre = model.MultiplyPoint3x4(mesh->bounds.center);
  const float radius = mesh->bounds.extents.Magnitude() * scale;
  const float distance = Vector3::Distance(centre, eye_);
  // Tests the near edge of the bounding sphere: at 105 m with radius 10 and a limit of 100, 95
  // passes. Coming before Upload, it spares distant meshes the upload.
  if (distance - radius > drawDistance_) return;
  const GpuMesh* gpu = meshes_.Upload(mesh);
  if (!gpu) return;
  const SubMesh part = mesh->GetSubMesh(subMesh);
  if (part.indexCount == 0) return;
  Surface s = surface;
  s.glow = std::max(s.glow, part.glow);
  (s.color.a < 0.999f ? transparent_ : opaque_)
      .push_back({gpu, part.indexStart, part.indexCount, model, s, centre, radius, distance, false, mesh->bounds});
}

// Makes no distance test, so culling is the caller's job. The item keeps the address of `mesh`,
// which must outlive the drawing.
void DrawList::AddOpaqueWorldMesh(const GpuMesh& mesh, unsigned count, const Bounds& box, const Surface& surface,
                                  bool castsOnly) {
  opaque_.push_back({&mesh, 0, count, Matrix4x4::Identity(), surface, box.center, box.extents.Magnitude(),
                     Vector3::Distance(box.center, eye_), castsOnly, box});
}
