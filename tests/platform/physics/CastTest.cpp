#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"

namespace {

using Casts = PhysicsTest;

// A ray straight down onto a box's top face gives the true distance whatever the box's size:
// the wheels of a bus stand on rays cast onto a ground box kilometres across.
struct DownCase {
  const char* name;
  float edgeM;   // the box's width and depth
  float fromY;   // the ray starts this high above the top face
  float offsetX; // and this far from the box's centre
};

class CastDown : public PhysicsTest, public ::testing::WithParamInterface<DownCase> {};

TEST_P(CastDown, HitsTheTopFaceAtItsTrueDistance) {
  const DownCase& c = GetParam();
  Box("ground", {0, -0.5f, 0}, {c.edgeM, 1, c.edgeM});
  Steps(1);
  for (float x : {c.offsetX, c.offsetX + 0.37f, c.offsetX - 1.1f}) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast({x, c.fromY, 2.8f}, {x, c.fromY - 3, 2.8f}, Layers::kAllLayers, &hit)) << x;
    EXPECT_NEAR(hit.distance, c.fromY, 1e-3f) << "from x " << x;
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    EXPECT_GT(hit.normal.y, 0.999f);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CastDown,
                         ::testing::Values(DownCase{"Crate", 8, 0.77f, 0}, DownCase{"Yard", 200, 0.77f, 3},
                                           DownCase{"City", 4000, 0.77f, -1.0f},
                                           DownCase{"CityEdge", 4000, 0.3f, 1900}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Casts, LineCastsHonourTheMaskSkipTriggersAndTheIgnoredBody) {
  GameObject& wall = Box("wall", {0, 1, 5}, {4, 2, 0.5f});
  wall.SetLayer(Layers::kBuildings);
  Box("post", {0, 1, 8}, {0.5f, 2, 0.5f});
  Trigger("zone", {0, 1, 2}, {4, 2, 1});
  GameObject& crate = Box("crate", {0, 1, 11}, {1, 1, 1});
  Rigidbody& crateBody = Body(crate, 5, true);
  Steps(1);
  const Vector3 from{0, 1, 0}, to{0, 1, 20};
  struct {
    std::uint32_t mask;
    const Rigidbody* ignore;
    const char* hits;  // null: nothing
    float distance;
  } cases[] = {
      {Layers::kAllLayers, nullptr, "wall", 4.75f},
      {Layers::Mask(Layers::kBuildings), nullptr, "wall", 4.75f},
      {~Layers::Mask(Layers::kBuildings), nullptr, "post", 7.75f},
      {Layers::Mask(Layers::kVehicle), nullptr, nullptr, 0},
  };
  for (const auto& c : cases) {
    RaycastHit hit;
    const bool found = Physics::Linecast(from, to, c.mask, &hit);
    ASSERT_EQ(found, c.hits != nullptr) << c.mask;
    if (!found) continue;
    EXPECT_EQ(hit.collider->GetGameObject().Name(), c.hits) << "triggers are never hit";
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  }
  // Past the wall and the post, the kinematic crate; a cast that ignores it sees nothing.
  RaycastHit hit;
  ASSERT_TRUE(PhysicsWorld::Get().CastSegment({0, 1, 9}, to, Layers::kAllLayers, false, nullptr, &hit));
  EXPECT_EQ(hit.rigidbody, &crateBody);
  EXPECT_FALSE(PhysicsWorld::Get().CastSegment({0, 1, 9}, to, Layers::kAllLayers, false, &crateBody, &hit));
  EXPECT_FALSE(Physics::Linecast(from, from)) << "a segment of no length hits nothing";
}

TEST_F(Casts, ATurnedBoxAndThePartsOfABodyGiveTheFaceTheyAreHitOn) {
  // A ramp tilted 30 degrees about x: a ray straight down meets its slope.
  GameObject& ramp = Box("ramp", {0, 0, 0}, {4, 1, 4});
  ramp.GetTransform().SetRotation(Quaternion::Euler(30, 0, 0));
  // A body of two boxes, one behind the other along +z: the nearer part is the one hit.
  GameObject& truck = Box("cab", {20, 1, 0}, {2, 2, 2});
  GameObject& trailer = Box("trailer", {20, 1, 4}, {2, 2, 4});
  trailer.GetTransform().SetParent(&truck.GetTransform());
  Body(truck, 100, true);
  Steps(1);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Linecast({0, 5, 0}, {0, -5, 0}, Layers::kAllLayers, &hit));
  const Vector3 slopeUp = Quaternion::Euler(30, 0, 0) * Vector3::Up();
  EXPECT_NEAR(Vector3::Dot(hit.normal, slopeUp), 1, 1e-4f);
  EXPECT_NEAR(hit.distance, 5 - 0.5f / std::cos(30 * 3.14159265f / 180), 1e-3f);

  ASSERT_TRUE(Physics::Linecast({20, 1, 20}, {20, 1, -20}, Layers::kAllLayers, &hit));
  EXPECT_EQ(hit.collider->GetGameObject().Name(), "trailer");
  EXPECT_NEAR(hit.point.z, 6, 1e-3f);
  EXPECT_GT(hit.normal.z, 0.999f);
  ASSERT_TRUE(Physics::Linecast({20, 1, -20}, {20, 1, 20}, Layers::kAllLayers, &hit));
  EXPECT_EQ(hit.collider->GetGameObject().Name(), "cab");
  EXPECT_NEAR(hit.point.z, -1, 1e-3f);
  EXPECT_FALSE(Physics::Linecast({20, 1, 3}, {20, 1, 5}, Layers::kAllLayers, &hit))
      << "a ray that starts inside a box does not hit it";
}

}  // namespace
