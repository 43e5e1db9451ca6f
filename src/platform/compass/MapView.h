// The minimap's geometry: ground points of the world as points of a map widget, and lines cut
// to the map's rect, as plain logic the HUD draws and the tests check. The map is north up,
// like the compass dial: world +Z ("north") runs up the map and +X ("east") to the right.
// Map points are reference pixels from the map widget's centre, y up (as widgets place
// their children).
#pragma once

#include <span>
#include <vector>

#include "platform/Math.h"

// Pieces of lines: strip k runs over points [Start(k), End(k)). Clear() keeps the memory.
class MapStrips {
 public:
  void Clear();
  size_t Count() const { return ends_.size(); }
  std::span<const Vector2> Strip(size_t k) const;
  // Starts a new strip at `p`; Extend() adds points to the strip begun last.
  void Begin(Vector2 p);
  void Extend(Vector2 p);

 private:
  std::vector<Vector2> points_;
  std::vector<size_t> ends_;  // one past the last point of each strip
};

struct MapView {
  Vector3 centre;              // world metres at the middle of the map (y ignored)
  float metresPerPixel = 1.0f; // world metres per reference pixel [Limit: > 0]
  Vector2 halfSize{150, 150};  // half the map's width and height, reference pixels [Limit: > 0]

  // Where a ground point lands on the map (y ignored); outside the rect when off the map.
  Vector2 ToMap(Vector3 world) const;
  // On the rect or inside it.
  bool Contains(Vector2 p) const;
  // A point on the map stays where it is; one off the map is pulled in along the line from the
  // centre until it lies `inset` reference pixels inside the edge: where to pin a marker for
  // a target out of sight. [inset: 0 .. the smaller half size]
  Vector2 PinInside(Vector2 p, float inset) const;
  // Cuts the line through `line` to the rect and appends what lies on the map to `out`, one
  // strip for each stretch that stays on it. A line wholly off the map adds nothing.
  void Clip(std::span<const Vector2> line, MapStrips& out) const;
};
