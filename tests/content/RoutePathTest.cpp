/*
 * Measures the bus routes on the shipped city instead of comparing them with stored paths. Load
 * reads the city first, since the missions are parsed against it, and the tests then build a path
 * from a mission or from a list of grid nodes. The resulting points are checked for road
 * clearance, spacing, speed limits and the stops and finish they must reach.
 */
#include <gtest/gtest.h>

#include "content/ContentData.h"
#include "content/RoutePath.h"

namespace {
struct Shipped {
  CityLayout city;
  MissionCatalogData data;
};
Shipped Load() {
  std::string error;
  CityLayout city(*CityLayout::ParseSettings(*ContentData::Read("city.json"), "city.json", error));
  auto data = MissionCatalog::Parse(*ContentData::Read("missions.json"), "missions.json", city, error);
  EXPECT_TRUE(data) << error;
  return {city, *data};
}
}  // namespace

TEST(RoutePath, EveryMissionRouteKeepsABusWidthOnTheRoad) {
  Shipped s = Load();
  for (size_t k = 0; k < s.data.missions.size(); ++k) {
    const MissionPlan& m = s.data.missions[k];
    RoutePath path = RoutePath::ForMission(s.city, s.data, m);
    const auto& pts = path.Points();
    // Besides demanding a finely divided path, this guards the indexing and the call to back()
    // below.
    ASSERT_GT(pts.size(), 50u);
    for (size_t i = 1; i < pts.size(); ++i) {
      Vector3 dir = (pts[i].position - pts[i - 1].position).Normalized();
      // The road is tested 1.6 to the right and to the left of the point, a strip 3.2 wide. The
      // direction comes from the step just made, so the strip turns with the path through bends.
      Vector3 side = CityLayout::RightOf(dir) * 1.6f;
      Vector3 p = pts[i].position;
      ASSERT_TRUE(s.city.OnRoad(p.x + side.x, p.z + side.z) && s.city.OnRoad(p.x - side.x, p.z - side.z))
          << "mission " << k << " leaves the road at " << p.x << "," << p.z;
      ASSERT_GT(pts[i].distance, pts[i - 1].distance);
      // Close spacing gives the road check its worth: with long steps the path could cut a corner
      // between two points unnoticed.
      ASSERT_LT(Vector3::Distance(pts[i].position, pts[i - 1].position), 1.5f);
    }
    // Parking adds a second stop to the path; index 0 is the mission's own stop in either case.
    ASSERT_EQ(path.StopDistances().size(), m.parking ? 2u : 1u);
    Vector3 stop = MissionCatalog::SpotPosition(m.stop, s.city);
    EXPECT_LT(Vector3::Distance(path.PointAt(path.StopDistances()[0]), stop), 0.01f) << k;
    EXPECT_LT(Vector3::Distance(pts.back().position, MissionCatalog::SpotPosition(m.finish, s.city)), 0.01f);
  }
}

TEST(RoutePath, TurnsAreSlowerThanStraightsAndProjectionFindsTheNearestPoint) {
  Shipped s = Load();
  RoutePath path = RoutePath::ForMission(s.city, s.data, s.data.missions[1]);  // one right turn
  float slowest = 1e9f;
  for (const auto& p : path.Points()) slowest = std::min(slowest, p.speedLimitKmh);
  EXPECT_LT(slowest, 25.0f);
  EXPECT_GT(path.SpeedLimitAt(5), 30.0f);
  float d = path.Length() * 0.5f;
  Vector3 p = path.PointAt(d) + Vector3(0.5f, 0, 0.5f);
  // The test point lies about 0.71 from the middle of the path, so its nearest point may be that
  // far from d along a straight; 1.2 allows for this. The second argument starts the search 10
  // short of the answer.
  EXPECT_NEAR(path.Project(p, d - 10), d, 1.2f);
}

TEST(RoutePath, FromABusPutBackOnAnyLaneTheWayOnReachesTheSpotsStillToServe) {
  Shipped s = Load();
  using Nodes = std::vector<GridNode>;
  struct Case {
    const char* what;
    StreetSpot bus;
    std::vector<StreetSpot> via;
    std::optional<Nodes> nodes;
  };
  const StreetSpot finish{{2, 1}, {2, 2}, 0.5f};
  // The bus only drives onwards. At 0.2 along its street a stop at 0.6 is still ahead, so the
  // route goes through (2,1) to the finish. At 0.8 a stop at 0.3 is behind, so the nodes circle
  // through (2,2), (1,2) and (1,1) and end with (2,1) again, the far end of the stop's street.
  const Case cases[] = {
      {"the stop further along the bus's street", {{1, 1}, {2, 1}, 0.2f}, {{{1, 1}, {2, 1}, 0.6f}, finish},
       Nodes{{2, 1}, {2, 2}}},
      {"the stop behind the bus: once round the block", {{1, 1}, {2, 1}, 0.8f}, {{{1, 1}, {2, 1}, 0.3f}},
       Nodes{{2, 1}, {2, 2}, {1, 2}, {1, 1}, {2, 1}}},
      {"the finish streets away", {{0, 0}, {1, 0}, 0.5f}, {finish}, Nodes{{1, 0}, {2, 0}, {2, 1}, {2, 2}}},
  };
  for (const Case& c : cases) {
    const std::optional<Nodes> got = MissionCatalog::RouteNodesFrom(c.bus, c.via, s.city);
    // Every case expects a route, so this also ensures that got holds a value before it is
    // dereferenced.
    ASSERT_EQ(got.has_value(), c.nodes.has_value()) << c.what;
    ASSERT_EQ(got->size(), c.nodes->size()) << c.what;
    for (size_t k = 0; k < got->size(); ++k) EXPECT_EQ((*got)[k], (*c.nodes)[k]) << c.what << ", node " << k;
    // The path through them passes every spot in order and ends at the last.
    std::vector<Vector3> stops;
    // The last spot is handed to Build as the finish and the ones before it as stops. With a
    // single spot, as in the round-the-block case, stops stays empty.
    for (size_t k = 0; k + 1 < c.via.size(); ++k) stops.push_back(MissionCatalog::SpotPosition(c.via[k], s.city));
    const Vector3 start = MissionCatalog::SpotPosition(c.bus, s.city);
    RoutePath path = RoutePath::Build(s.city, start, *got, stops, MissionCatalog::SpotPosition(c.via.back(), s.city));
    EXPECT_LT(Vector3::Distance(path.Points().back().position, MissionCatalog::SpotPosition(c.via.back(), s.city)), 0.01f)
        << c.what;
    for (size_t k = 0; k < stops.size(); ++k) {
      EXPECT_LT(Vector3::Distance(path.PointAt(path.StopDistances()[k]), stops[k]), 0.01f) << c.what;
    }
  }
}
