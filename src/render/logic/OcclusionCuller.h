// Leaves out of a frame what stands wholly behind the buildings nearest the eye. Each frame it
// picks the occluders (platform/rendering/Occluder) in view within the draw distance, draws the
// nearest kMostOccluders of them into a small depth picture (OcclusionBuffer) and then answers,
// piece by piece, whether a piece is hidden, counting what it hides: the figures the window's
// frame line shows, and the sign that culling does anything at all.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Math.h"
#include "platform/rendering/Matrix4x4.h"
#include "platform/rendering/Mesh.h"
#include "render/logic/OcclusionBuffer.h"

class OcclusionCuller {
 public:
  // A picture this small costs a fraction of a millisecond to draw and to test against.
  static constexpr int kPictureWidth = 160, kPictureHeight = 90;
  // The nearest buildings hide the most; farther ones cover few pixels each.
  static constexpr std::size_t kMostOccluders = 48;

  // Starts a frame seen through `viewProj` from `eye` (`zNear` the projection's near distance,
  // metres): picks and draws its occluders, and sets the counts to 0. [Limit: zNear > 0]
  void Begin(const Matrix4x4& viewProj, Vector3 eye, float zNear, float drawDistanceMetres);
  // Whether the piece whose mesh has `box` and is placed by `model` lies wholly behind this
  // frame's occluders; a hidden one adds 1 and `triangles` to the counts.
  bool Hides(const Matrix4x4& model, const Bounds& box, int triangles);

  // Occluders drawn into this frame's picture. [0..kMostOccluders]
  int OccludersDrawn() const { return drawn_; }
  // Pieces, and their triangles, that Hides found hidden since Begin.
  int HiddenObjects() const { return hiddenObjects_; }
  long long HiddenTriangles() const { return hiddenTriangles_; }

 private:
  struct OccluderInView {
    float distance;  // from the eye, metres
    Matrix4x4 model;
    Bounds box;
  };
  std::vector<OccluderInView> inView_;  // this frame's occluders in view
  OcclusionBuffer picture_;
  int drawn_ = 0;
  int hiddenObjects_ = 0;
  long long hiddenTriangles_ = 0;
};
