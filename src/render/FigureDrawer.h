// Puts this frame's jointed figures (platform/rendering/FigureRenderer) on the draw list: each
// posed by its animator (or dropping like a ragdoll once its animator stopped), its parts
// dressed in its colours. Figures within kNearFigureMetres of the eye, and see-through ones,
// are drawn part by part; farther ones are a few dozen pixels tall and are placed on the CPU
// from coarse parts into one batch drawn in one call; those out of view only while they may
// cast into the shadow map. Needs the window's GL context current.
#pragma once

#include <unordered_map>

#include "render/GpuMeshCache.h"
#include "render/logic/FarFigureBatch.h"
#include "render/logic/FigureParts.h"

class DrawList;
class FigureRenderer;
class Frustum;
class PoseInterpolator;
struct Pose;

class FigureDrawer {
 public:
  // Beyond this a figure is drawn coarse with the other far figures.
  static constexpr float kNearFigureMetres = 25.0f;

  FigureDrawer();
  FigureDrawer(const FigureDrawer&) = delete;
  FigureDrawer& operator=(const FigureDrawer&) = delete;
  ~FigureDrawer();

  // Adds every enabled figure as drawn at `stepFraction` to `list`: those out of `frustum`
  // only within `shadowReach` metres of the eye, for their shadows.
  void Collect(const PoseInterpolator& poses, float stepFraction, const Frustum& frustum, float shadowReach,
               DrawList& list);
  // Forgets the figures that are gone.
  void Prune();

 private:
  struct Down {
    std::weak_ptr<void> token;
    double since;  // game time the figure dropped
  };
  struct FarBatch {
    FarFigureBatch parts;
    GpuMesh gpu;  // refilled each frame
  };
  void CollectFigure(const FigureRenderer& f, const Pose& drawn, bool inView, float shadowReach, DrawList& list);
  // Adds the far figures gathered this frame as one piece and empties the batch for the next.
  void Flush(FarBatch& batch, bool castsOnly, DrawList& list);

  FigureParts parts_;
  FarBatch far_[2];  // [in view, out of view]
  std::unordered_map<const FigureRenderer*, Down> down_;
};
