#include "platform/Sketch.h"

#include <utility>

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

void Sketch::SetPainter(std::function<void(Sketch&)> painter) { painter_ = std::move(painter); }

void Sketch::Refresh() const {
  if (!stale_ || !painter_) return;
  stale_ = false;
  // The shape lists are what the painter left; filling them on the first read after a change
  // shows the reader the same picture that painting at the change would have. Every sketch is
  // a component made by AddComponent, never a const object, so writing through this is sound.
  painter_(const_cast<Sketch&>(*this));
}
