/*
 * Packs the points of all shapes into one shared list, with each shape holding its first index and
 * count, so both lists must grow and be cleared together.
 */
#include "platform/Sketch.h"

void Sketch::Clear() {
  shapes_.clear();
  points_.clear();
}

void Sketch::Add(ShapeKind kind, std::span<const Vector2> points, Color color, float width) {
  // The start index is read before the points are appended: after a 3-point polygon, a disc gets
  // first 3, count 1.
  shapes_.push_back({kind, color, width, static_cast<int>(points_.size()), static_cast<int>(points.size())});
  points_.insert(points_.end(), points.begin(), points.end());
}

void Sketch::AddStrip(std::span<const Vector2> points, Color color, float width) {
  if (points.size() >= 2) Add(ShapeKind::Strip, points, color, width);
}

void Sketch::AddPolygon(std::span<const Vector2> points, Color color) {
  if (points.size() >= 3) Add(ShapeKind::Polygon, points, color, 0);
}

void Sketch::AddDisc(Vector2 centre, float radius, Color color) {
  Add(ShapeKind::Disc, std::span<const Vector2>(&centre, 1), color, radius);
}
