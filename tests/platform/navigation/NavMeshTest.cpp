/*
 * Checks point sampling and vertex listing on small flat navigation meshes. The tests build a mesh
 * from floor sources, install it in the shared NavMeshSystem, and then query it through the static
 * NavMesh calls, so the install has to come before any query that expects an answer. One test
 * queries first and counts on starting with no mesh at all.
 */
#include "platform/navigation/NavMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "platform/navigation/NavTestWorld.h"

namespace {

using NavMeshQueries = EngineTest;

// expected is read only when found is true, so the miss cases leave it empty.
struct SampleCase {
  const char* name;
  Vector3 center;
  Vector3 halfExtents;
  bool found;
  Vector3 expected;  // when found
};

class NearestPoint : public EngineTest, public ::testing::WithParamInterface<SampleCase> {};

// The floor runs from -10 to 10; its mesh from -kFloorEdge to kFloorEdge, at y = 0.
TEST_P(NearestPoint, IsTheClosestMeshPointInsideTheBoxOrNone) {
  NavMeshSystem::Get().SetNavMesh(BuildTestMesh(Blocker::None));
  const SampleCase& c = GetParam();
  NavMeshHit hit;
  EXPECT_EQ(NavMesh::SamplePosition(c.center, c.halfExtents, hit), c.found);
  EXPECT_EQ(hit.hit, c.found);
  if (c.found) {
    EXPECT_NEAR(hit.position.x, c.expected.x, 0.1f);
    EXPECT_NEAR(hit.position.y, c.expected.y, 0.02f);
    EXPECT_NEAR(hit.position.z, c.expected.z, 0.1f);
    // The distance runs from the box's centre, not its surface: 0.5 for a centre 0.5 m above the
    // floor.
    EXPECT_NEAR(hit.distance, Vector3::Distance(c.center, hit.position), 1e-4f);
    EXPECT_EQ(hit.area, 0);
  } else {
    EXPECT_TRUE(std::isinf(hit.position.x)) << "a miss reports the point at infinity";
    // Area 0 is a real area, so a miss reports -1 to stay distinct from it.
    EXPECT_EQ(hit.area, -1);
  }
}

// The box decides what can be found: round x = 11 with half extent 2 it reaches in to 9, past the
// mesh edge at 9.75, while round x = 14 it stops at 12. FarBelow spans y -6 to -4 and misses y =
// 0.
INSTANTIATE_TEST_SUITE_P(
    Floor, NearestPoint,
    ::testing::Values(SampleCase{"AboveTheFloor", {2, 0.5f, 3}, {1, 1, 1}, true, {2, 0, 3}},
                      SampleCase{"OutsideTheEdgeWithinTheBox", {11, 0, 3}, {2, 1, 2}, true, {kFloorEdge, 0, 3}},
                      SampleCase{"OutsideTheBox", {14, 0, 3}, {2, 1, 2}, false, {}},
                      SampleCase{"FarBelow", {0, -5, 0}, {1, 1, 1}, false, {}},
                      SampleCase{"NotFinite", {std::numeric_limits<float>::quiet_NaN(), 0, 0}, {1, 1, 1}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavMeshQueries, SamplingWithinADistanceIgnoresPointsOnlyTheBoxCornerReaches) {
  NavMeshSystem::Get().SetNavMesh(BuildTestMesh(Blocker::None));
  NavMeshHit hit;
  // 1.5 m out past both edges of the mesh: its corner is 2.12 m away, inside a 2 m box but
  // outside a 2 m sphere.
  const float out = kFloorEdge + 1.5f;
  EXPECT_TRUE(NavMesh::SamplePosition({out, 0, out}, {2, 2, 2}, hit));
  EXPECT_FALSE(NavMesh::SamplePosition({out, 0, out}, hit, 2.0f));
  EXPECT_TRUE(NavMesh::SamplePosition({out, 0, out}, hit, 2.5f));
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, -1.0f)) << "a negative distance finds nothing";
}

TEST_F(NavMeshQueries, AreaMasksChooseWhichPolygonsAnswer) {
  GameObject& holder = GameObject::Create("floors");
  NavMeshSource& plain = holder.AddComponent<NavMeshSource>();
  // This floor covers x -10 to 0 and the grass x 1 to 11, so the box round either test point
  // touches one of them alone.
  plain.AddFloor({-5, 0, 0}, 10, 10);
  NavMeshSource& grass = holder.AddComponent<NavMeshSource>();
  grass.area = 3;
  grass.AddFloor({6, 0, 0}, 10, 10);
  NavMeshBuilder builder;
  builder.AddSource(plain);
  builder.AddSource(grass);
  NavMeshSystem::Get().SetNavMesh(builder.Build());
  NavMeshHit hit;
  // The mask holds one bit per area number: 1 << 3 is 8 and admits area 3 only.
  ASSERT_TRUE(NavMesh::SamplePosition({6, 0, 0}, {1, 1, 1}, hit, 1 << 3));
  EXPECT_EQ(hit.area, 3);
  EXPECT_FALSE(NavMesh::SamplePosition({6, 0, 0}, {1, 1, 1}, hit, 1 << 0)) << "area 3 is not in mask 1";
  EXPECT_TRUE(NavMesh::SamplePosition({-5, 0, 0}, {1, 1, 1}, hit, 1));
}

TEST_F(NavMeshQueries, VerticesSpanTheWalkableFloorInWorldSpace) {
  EXPECT_TRUE(NavMesh::Vertices().empty()) << "no mesh yet";
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, {1, 1, 1}, hit));
  NavMeshSystem::Get().SetNavMesh(BuildTestMesh(Blocker::Hole));
  const auto& vertices = NavMesh::Vertices();
  ASSERT_FALSE(vertices.empty());
  // Inverted bounds, so the first vertex replaces both.
  Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (Vector3 v : vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    // Both conditions must hold to be inside: a vertex at x = 0, z = 7 is on the floor.
    EXPECT_FALSE(std::fabs(v.x) < 4.0f && std::fabs(v.z) < 4.0f) << "no vertex inside the hole";
  }
  EXPECT_NEAR(lo.x, -kFloorEdge, 0.1f);
  EXPECT_NEAR(hi.x, kFloorEdge, 0.1f);
  EXPECT_NEAR(lo.z, -kFloorEdge, 0.1f);
  EXPECT_NEAR(hi.z, kFloorEdge, 0.1f);
  EXPECT_NEAR(lo.y, 0.0f, 0.02f) << "the mesh lies on the floor";
  EXPECT_NEAR(hi.y, 0.0f, 0.02f);
}

}  // namespace
