// A small depth picture of the nearest solid boxes (the city's buildings), drawn on the CPU
// before the world, that tells which pieces of the world stand wholly behind them: those the
// renderer need not draw. It only ever errs on the side of drawing: a pixel counts as covered
// when a box covers all of it, at the farthest depth the box's faces toward the eye reach
// there, and a piece is hidden only when every pixel its box may touch is covered nearer than
// the piece's nearest corner. Boxes reaching the near plane take no part: the GL cuts away
// what lies nearer, and what stands behind would show through the cut.
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/rendering/Matrix4x4.h"
#include "platform/rendering/Mesh.h"

class OcclusionBuffer {
 public:
  // Empties the picture (nothing covered) for a frame seen through `viewProj` from `eye`, at
  // `width` x `height` pixels; `nearPlane` is the projection's near distance (its clip w
  // there). [Limit: width, height >= 1; nearPlane > 0]
  void Begin(const Matrix4x4& viewProj, Vector3 eye, float nearPlane, int width, int height);

  // Draws the solid box `box` of an object placed by `model` (any rotation and scale). The
  // object must fill the box with opaque faces, as a building's walls and roof do.
  void AddOccluder(const Matrix4x4& model, const Bounds& box);

  // Whether `box` of an object placed by `model` lies wholly behind what was drawn. False for
  // a box that reaches the near plane, or lies outside the picture.
  bool Hides(const Matrix4x4& model, const Bounds& box) const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The depth (-1 near .. 1 far, as the GL's) up to which pixel (x, y) is covered, y upward;
  // above 1 where nothing covers it. [Limit: 0 <= x < Width(), 0 <= y < Height()]
  float DepthAt(int x, int y) const { return depth_[static_cast<size_t>(y * width_ + x)]; }

 private:
  struct Corner {
    float x, y, z;  // pixels, and depth
    bool inFront;   // beyond the near plane
  };
  Corner Project(Vector3 world) const;

  Matrix4x4 viewProj_;
  Vector3 eye_;
  float nearPlane_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<float> depth_;
};
