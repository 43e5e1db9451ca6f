// A widget that draws flat shapes of its own inside its rect: line strips, filled convex
// polygons and discs, for maps and gauges that are more than a sprite. Points are reference
// pixels from the widget's centre, y up, like widget positions; whatever falls outside the
// rect is cut off when drawn. The owner rebuilds the shapes whenever it likes (every frame is
// fine): Clear() keeps the lists' memory, so a steady rebuild allocates nothing.
//
// An owner that would rather not draw a picture no one looks at hands its drawing over as a
// painter and calls MarkStale whenever the picture changes: the painter runs when the shapes
// are next read, once for any number of MarkStale calls before that read. The front end reads
// them as it draws the widget; a run without a window never does, so it never paints.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/Widget.h"

class Sketch : public Widget {
 public:
  enum class ShapeKind {
    Strip,    // an open line through the points, `width` reference pixels wide
    Polygon,  // a filled convex polygon, points in order round it
    Disc,     // a filled circle round its one point, `width` its radius in reference pixels
  };
  struct Shape {
    ShapeKind kind;
    Color color;
    float width;  // line width or disc radius, reference pixels
    int first;    // into Points()
    int count;    // points of this shape
  };

  Color background = Color::Clear();  // fills the rect under the shapes; alpha 0 draws nothing

  void Clear();
  // Shapes with too few points (a strip under 2, a polygon under 3) are not kept.
  void AddStrip(std::span<const Vector2> points, Color color, float width);
  void AddPolygon(std::span<const Vector2> points, Color color);
  void AddDisc(Vector2 centre, float radius, Color color);

  // Draws the picture on demand (see the top of this file); it clears and adds as an owner
  // would. An empty painter draws nothing: the shapes are what was added last.
  void SetPainter(std::function<void(Sketch&)> painter);
  // The picture has changed: the painter runs before the shapes are next read.
  void MarkStale() { stale_ = true; }

  // In the order added, which is the order drawn. Reading runs a pending painter first.
  const std::vector<Shape>& Shapes() const {
    Refresh();
    return shapes_;
  }
  const std::vector<Vector2>& Points() const {
    Refresh();
    return points_;
  }
  std::span<const Vector2> PointsOf(const Shape& s) const {
    return std::span<const Vector2>(Points()).subspan(static_cast<size_t>(s.first), static_cast<size_t>(s.count));
  }

 private:
  void Add(ShapeKind kind, std::span<const Vector2> points, Color color, float width);
  void Refresh() const;

  std::vector<Shape> shapes_;
  std::vector<Vector2> points_;
  std::function<void(Sketch&)> painter_;
  mutable bool stale_ = false;
};
