// Few draws for a city that stands still. Renderers that have not moved or changed for a
// while and are wholly opaque are merged, per square of the ground and per look (gloss,
// metal, glow, emission), into one mesh in world space with each material's colour baked
// into the vertices. A merged renderer that moves, changes its look, hides or goes breaks
// its square up at once: that square's renderers are drawn one by one again and merged anew
// a little later, without the one that moved, which is never merged again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "render/logic/PoseInterpolator.h"

class MeshRenderer;
struct Mesh;

class StaticBatcher {
 public:
  static constexpr float kCellMetres = 48.0f;  // side of a square of the ground
  // Frames a renderer stands still before it is merged. Short: scenery is merged before its
  // first draw, so its own mesh never goes to the GPU; a thing that moves later breaks its
  // square up once and is never merged again.
  static constexpr int kStillFrames = 2;

  // The surface of a merged mesh, apart from its colour (in the vertices).
  struct Look {
    Color emission;
    float gloss = 0, metal = 0, glow = 0;
    bool operator==(const Look&) const = default;
  };
  struct Batch {
    std::shared_ptr<Mesh> mesh;  // world space; never empty until DropGeometry
    Look look;
  };

  // Once a frame, before drawing: watches every renderer, breaks up squares whose renderers
  // changed, and merges every square with renderers ready to merge.
  void Update();
  // Drawn by a batch this frame: the front end skips it.
  bool Covers(const MeshRenderer& renderer) const;
  // Every batch to draw this frame.
  const std::vector<Batch>& Batches() const { return batches_; }
  // Renderers merged now.
  int MergedCount() const;
  // Frees the vertices and triangles of every batch, keeping its bounds and its index count
  // as its one sub-mesh: the front end has its own copy on the GPU. Batches merged later keep
  // theirs until asked again.
  void DropGeometry();

 private:
  using Cell = std::pair<int, int>;
  struct Member {
    std::weak_ptr<void> token;
    Pose pose;
    std::uint64_t look = 0;
    std::uint64_t seen = 0;   // the frame it was last seen drawn
    int still = 0;            // frames without a change
    bool mover = false;       // changed while merged: stays out for good
    bool merged = false;
    bool opaque = false;
    Cell cell{0, 0};
  };
  struct Square {
    std::vector<Batch> batches;
    bool wanted = false;  // has renderers ready to merge
  };

  static std::uint64_t LookOf(const MeshRenderer& r, bool& opaque);
  void BreakUp(Cell cell);
  void Merge(Cell cell);
  void Gather();

  std::unordered_map<const MeshRenderer*, Member> members_;
  std::map<Cell, Square> squares_;
  std::vector<Batch> batches_;
  std::uint64_t frame_ = 0;
};
