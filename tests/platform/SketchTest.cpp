// A sketch drawn on demand: its painter runs when the shapes are read after a change, once
// however many changes came before, and never for a picture no one reads.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/GameObject.h"
#include "platform/Sketch.h"

namespace {

using SketchTest = EngineTest;

TEST_F(SketchTest, APainterRunsOnTheFirstReadAfterAChangeAndOnlyThen) {
  Sketch& sketch = GameObject::Create("map").AddComponent<Sketch>();
  int paints = 0;
  sketch.SetPainter([&paints](Sketch& s) {
    ++paints;
    s.Clear();
    for (int i = 0; i < paints; ++i) s.AddDisc({static_cast<float>(i), 0}, 2, Color::White());
  });
  EXPECT_TRUE(sketch.Shapes().empty()) << "nothing has changed yet: nothing to paint";
  EXPECT_EQ(paints, 0);

  for (int frame = 0; frame < 100; ++frame) sketch.MarkStale();
  EXPECT_EQ(paints, 0) << "a picture no one reads is never painted";

  // Each way of reading the picture paints a stale one first, and then reads what it painted.
  struct Read {
    const char* how;
    size_t (*count)(const Sketch&);
  };
  const Read reads[] = {
      {"Shapes", [](const Sketch& s) { return s.Shapes().size(); }},
      {"Points", [](const Sketch& s) { return s.Points().size(); }},
      {"PointsOf", [](const Sketch& s) { return s.PointsOf({Sketch::ShapeKind::Disc, {}, 0, 0, 1}).size(); }},
  };
  int expected = 0;
  for (const Read& read : reads) {
    sketch.MarkStale();
    sketch.MarkStale();
    read.count(sketch);
    ++expected;
    EXPECT_EQ(paints, expected) << read.how << ": painted once for two changes";
    EXPECT_EQ(sketch.Shapes().size(), static_cast<size_t>(expected)) << read.how << ": the new picture";
    read.count(sketch);
    EXPECT_EQ(paints, expected) << read.how << ": a second read of the same picture paints nothing";
  }
}

TEST_F(SketchTest, WithoutAPainterTheShapesAreWhatWasAddedLast) {
  Sketch& sketch = GameObject::Create("map").AddComponent<Sketch>();
  const Vector2 line[] = {{0, 0}, {10, 0}, {10, 10}};
  sketch.AddStrip(line, Color::White(), 3);
  sketch.MarkStale();
  ASSERT_EQ(sketch.Shapes().size(), 1u);
  EXPECT_EQ(sketch.PointsOf(sketch.Shapes()[0]).size(), 3u);
  sketch.SetPainter({});
  sketch.MarkStale();
  EXPECT_EQ(sketch.Shapes().size(), 1u) << "an empty painter clears nothing";
}

}  // namespace
