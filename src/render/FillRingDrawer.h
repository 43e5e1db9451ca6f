// Puts every progress ring on the ground (platform/rendering/FillRing) on the draw list: the
// filled arc bright and glowing, the empty rest of its track faint, both see-through. The arcs'
// meshes are made once for each size and share of the turn.
#pragma once

#include <map>
#include <memory>
#include <tuple>

#include "platform/rendering/Mesh.h"

class DrawList;
class FillRing;

class FillRingDrawer {
 public:
  // A whole turn is this many segments: the fill moves in steps of one.
  static constexpr int kSegments = 48;

  void Collect(DrawList& list);

 private:
  void CollectRing(const FillRing& ring, DrawList& list);

  // Arcs by inner and outer radius and segments.
  std::map<std::tuple<float, float, int>, std::shared_ptr<const Mesh>> arcs_;
};
