// The minimap's geometry: where ground points land on a north-up map, where a target off the map
// is pinned, and how a line is cut to the map's rect.
#include <gtest/gtest.h>

#include <vector>

#include "platform/compass/MapView.h"

namespace {

MapView View() {
  MapView v;
  v.centre = {100, 3, 50};
  v.metresPerPixel = 2;
  v.halfSize = {150, 100};
  return v;
}

void ExpectNear(Vector2 got, Vector2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

}  // namespace

TEST(MapViewProjection, NorthIsUpEastIsRightAndTheScaleIsMetresPerPixel) {
  struct Case {
    Vector3 world;
    Vector2 map;
    bool onMap;
    const char* what;
  };
  const Case cases[] = {
      {{100, 40, 50}, {0, 0}, true, "the centre, whatever its height"},
      {{160, 0, 50}, {30, 0}, true, "60 m east: 30 px right"},
      {{100, 0, 250}, {0, 100}, true, "200 m north: on the top edge"},
      {{100, 0, 251}, {0, 100.5f}, false, "just past the top edge"},
      {{40, 0, -10}, {-30, -30}, true, "south-west"},
      {{-201, 0, 50}, {-150.5f, 0}, false, "past the left edge"},
  };
  const MapView v = View();
  for (const Case& c : cases) {
    ExpectNear(v.ToMap(c.world), c.map, c.what);
    EXPECT_EQ(v.Contains(v.ToMap(c.world)), c.onMap) << c.what;
  }
}

TEST(MapViewProjection, ATargetOffTheMapIsPinnedInsideTheEdgeOnTheLineFromTheCentre) {
  struct Case {
    Vector2 at;
    Vector2 pinned;
  };
  const Case cases[] = {
      {{20, -30}, {20, -30}},     // on the map: stays
      {{300, 0}, {140, 0}},       // east, off the map
      {{0, -400}, {0, -90}},      // south
      {{600, 400}, {135, 90}},    // the top edge is met first
      {{-280, 20}, {-140, 10}},   // the side edge is met first
  };
  const MapView v = View();
  for (const Case& c : cases) ExpectNear(v.PinInside(c.at, 10), c.pinned, "pinned 10 px inside");
}

TEST(MapViewClipping, ALineIsCutToTheMapOneStripForEachStretchOnIt) {
  struct Case {
    const char* what;
    std::vector<Vector2> line;
    std::vector<std::vector<Vector2>> strips;
  };
  const Case cases[] = {
      {"wholly on the map", {{0, 0}, {50, 0}, {50, 50}}, {{{0, 0}, {50, 0}, {50, 50}}}},
      {"out through the right edge and back in",
       {{0, 0}, {200, 0}, {200, 50}, {0, 50}},
       {{{0, 0}, {150, 0}}, {{150, 50}, {0, 50}}}},
      {"across the map from corner to corner off it", {{-300, -200}, {300, 200}}, {{{-150, -100}, {150, 100}}}},
      {"wholly off the map", {{200, 0}, {200, 300}, {-300, 300}}, {}},
      {"from off the map to the middle", {{0, -300}, {0, 0}, {10, 0}}, {{{0, -100}, {0, 0}, {10, 0}}}},
      {"a single point draws nothing", {{0, 0}}, {}},
  };
  const MapView v = View();
  MapStrips out;
  for (const Case& c : cases) {
    out.Clear();
    v.Clip(c.line, out);
    ASSERT_EQ(out.Count(), c.strips.size()) << c.what;
    for (size_t k = 0; k < c.strips.size(); ++k) {
      const std::span<const Vector2> got = out.Strip(k);
      ASSERT_EQ(got.size(), c.strips[k].size()) << c.what << ", strip " << k;
      for (size_t i = 0; i < got.size(); ++i) ExpectNear(got[i], c.strips[k][i], c.what);
    }
  }
  // Lines cut one after another into the same strips stay apart.
  out.Clear();
  const std::vector<Vector2> first{{0, 0}, {10, 0}}, second{{0, 5}, {10, 5}};
  v.Clip(first, out);
  v.Clip(second, out);
  ASSERT_EQ(out.Count(), 2u);
  ExpectNear(out.Strip(1)[0], {0, 5}, "the second line's own strip");
}
