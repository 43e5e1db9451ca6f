// The pieces of the world to draw this frame, gathered before any is drawn: the opaque ones
// (drawn nearest first, and cast into the shadow map) and the see-through ones (drawn far to
// near after them). A piece farther than the draw distance is never added.
#pragma once

#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/rendering/Matrix4x4.h"
#include "platform/rendering/Mesh.h"
#include "render/logic/Surface.h"

class GpuMeshCache;
struct GpuMesh;

// One piece to draw: a run of a mesh's triangles in one look.
struct DrawItem {
  const GpuMesh* mesh;
  unsigned first, count;  // indices
  Matrix4x4 model;
  Surface surface;
  Vector3 centre;
  float radius;
  float distance;  // from the eye, metres
  bool castsOnly;  // out of view: drawn into the shadow map only
  Bounds box;      // the mesh's, before `model`
};

class DrawList {
 public:
  explicit DrawList(GpuMeshCache& meshes) : meshes_(meshes) {}

  // Empties the lists for a frame seen from `eye` that draws nothing beyond `drawDistance`.
  void Begin(Vector3 eye, float drawDistanceMetres);
  // Adds sub-mesh `subMesh` of `mesh` placed by `model`, whose largest scale on an axis is
  // `scale`, uploading the mesh when it is new; its own glow brightens `surface`'s.
  void Add(const std::shared_ptr<const Mesh>& mesh, int subMesh, const Matrix4x4& model, float scale,
           const Surface& surface);
  // Adds `count` indices of `mesh`, already in world space inside `box`, as one opaque piece.
  void AddOpaqueWorldMesh(const GpuMesh& mesh, unsigned count, const Bounds& box, const Surface& surface,
                          bool castsOnly);

  Vector3 Eye() const { return eye_; }
  float DrawDistance() const { return drawDistance_; }
  std::vector<DrawItem>& Opaque() { return opaque_; }
  std::vector<DrawItem>& Transparent() { return transparent_; }

 private:
  GpuMeshCache& meshes_;
  Vector3 eye_;
  float drawDistance_ = 0;
  std::vector<DrawItem> opaque_, transparent_;
};
