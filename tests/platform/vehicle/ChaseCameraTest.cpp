/*
 * Runs a bus and a ChaseCamera together frame by frame and checks the camera's position against
 * the bus's. The resting place expected is Distance behind the bus's origin along its forward
 * direction and Height above it, with the view aimed LookHeight above that origin. Each test lays
 * the ground and makes the bus before the camera, then runs frames before it reads a position. The
 * cases are ordinary driving, a box standing in the way, and a camera hidden while the bus moves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BusFixture.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/HeldInput.h"

namespace {

class ChaseCameraTest : public BusTest {
 protected:
  ChaseCamera& Camera() {
    GameObject& o = GameObject::Create("ChaseCamera");
    return o.AddComponent<ChaseCamera>();
  }
  static Vector3 At(const ChaseCamera& c) { return c.GetTransform().Position(); }
  static Vector3 LookPoint(const ChaseCamera& c, VehicleController& bus) {
    return Pos(bus) + Vector3::Up() * c.LookHeight;
  }
  GameObject& Building(Vector3 centre, Vector3 size, int layer) {
    GameObject& b = GameObject::Create("building");
    b.SetLayer(layer);
    b.GetTransform().SetPosition(centre);
    b.AddComponent<BoxCollider>().SetSize(size);
    return b;
  }
  // Strictly inside: a point on a face counts as outside. It compares along the world axes, which
  // fits Building, since that never turns its box.
  static bool Inside(Vector3 p, Vector3 centre, Vector3 size) {
    return std::fabs(p.x - centre.x) < size.x / 2 && std::fabs(p.y - centre.y) < size.y / 2 &&
           std::fabs(p.z - centre.z) < size.z / 2;
  }
};

TEST_F(ChaseCameraTest, FindsTheBusAndStaysBehindItSmoothlyWhileItDrivesAndTurns) {
  Ground();
  VehicleController& bus = MakeBus(LoadBuses().front());
  ChaseCamera& cam = Camera();
  Frames(2);
  ASSERT_EQ(cam.Target.Get(), &bus.GetGameObject()) << "found by its VehicleController";
  EXPECT_NEAR(Vector3::Distance(At(cam), Pos(bus) - bus.GetTransform().Forward() * cam.Distance +
                                              Vector3::Up() * cam.Height),
              0, 0.01f)
      << "it starts at its resting place";

  struct Leg {
    const char* what;
    float throttle, steer, seconds;
  } legs[] = {{"straight", 1, 0, 12}, {"turning right", 0.6f, 1, 6}, {"turning left", 0.6f, -1, 6},
              {"braking", 0, 0, 4}};
  // Carried from one leg to the next, so a jump at the change of input counts too. The bus is not
  // reset either: braking starts at whatever speed the left turn ended with.
  Vector3 last = At(cam);
  for (const Leg& leg : legs) {
    VehicleInput in;
    in.throttle = leg.throttle;
    in.steer = leg.steer;
    in.brake = leg.throttle == 0 ? 1.0f : 0.0f;
    HoldInput(bus, in);
    // worstAhead starts far below zero because its samples are negative while the camera is behind
    // the bus. Started at 0, the maximum would stay 0 and the check against -Distance * 0.4 could
    // not pass.
    float worstJump = 0, worstAhead = -1e9f;
    for (int f = 0; f < static_cast<int>(leg.seconds * 60); ++f) {
      Frames(1);
      worstJump = std::max(worstJump, Vector3::Distance(At(cam), last));
      last = At(cam);
      const Vector3 back = At(cam) - Pos(bus);
      worstAhead = std::max(worstAhead, Vector3::Dot(back, bus.GetTransform().Forward()));
    }
    const Vector3 back = At(cam) - Pos(bus);
    const float flat = std::hypot(back.x, back.z);
    EXPECT_LT(worstAhead, -cam.Distance * 0.4f) << leg.what << ": always behind the bus";
    EXPECT_GT(flat, cam.Distance * 0.5f) << leg.what;
    EXPECT_LT(flat, cam.Distance * 1.5f) << leg.what;
    EXPECT_NEAR(back.y, cam.Height, 1.0f) << leg.what;
    EXPECT_LT(worstJump, 0.6f) << leg.what << ": metres in one frame, no jumps";
    // For unit vectors a dot product of 0.999 is an angle of about 2.6 degrees, the most the view
    // may stray from the look point.
    const Vector3 sight = (LookPoint(cam, bus) - At(cam)).Normalized();
    EXPECT_GT(Vector3::Dot(cam.GetTransform().Forward(), sight), 0.999f) << leg.what << ": looks at the bus";
  }
}

// A box between the camera's resting place and the bus: on the Buildings layer the camera
// comes in front of it, on another layer (a tree, a sign) it does not mind it.
struct Between {
  const char* name;
  int layer;
  bool pullsIn;
};

class ChaseCameraBetween : public ChaseCameraTest, public ::testing::WithParamInterface<Between> {};

TEST_P(ChaseCameraBetween, NeverEndsUpInsideABuilding) {
  const Between& c = GetParam();
  Ground();
  VehicleController& bus = MakeBus(LoadBuses().front());
  const Vector3 centre{0, 5, -7}, size{12, 10, 2};  // a wall 6..8 m behind the bus
  Building(centre, size, c.layer);
  ChaseCamera& cam = Camera();
  // Set by hand before the first frame, so these cases do not rest on the camera finding the bus.
  cam.Target = bus.GetGameObject();
  Frames(2);
  auto check = [&](const char* when) {
    const Vector3 p = At(cam);
    if (c.pullsIn) {
      EXPECT_FALSE(Inside(p, centre, size)) << when;
      EXPECT_GT(p.z, -6.0f) << when << ": in front of the wall";
      // The mask keeps the bus's own body, which is on the vehicle layer, from blocking the line.
      EXPECT_FALSE(Physics::Linecast(LookPoint(cam, bus), p, Layers::Mask(Layers::kBuildings))) << when;
    } else {
      // Straight-line distance from the bus's origin, so a Distance of 8 and a Height of 6 would
      // give 10. The half metre leaves room for lag while the bus moves.
      EXPECT_NEAR(Vector3::Distance(p, Pos(bus)), std::hypot(cam.Distance, cam.Height), 0.5f) << when;
    }
  };
  check("snapped");
  // Back the bus towards the wall: the camera keeps being pushed in, frame after frame.
  VehicleInput back;
  back.throttle = -1;
  HoldInput(bus, back);
  for (int f = 0; f < 60; ++f) {
    Frames(1);
    check("reversing");
  }
  HoldInput(bus, VehicleInput{});
  Frames(120);
  check("standing");
}

INSTANTIATE_TEST_SUITE_P(Layers, ChaseCameraBetween,
                         ::testing::Values(Between{"Building", Layers::kBuildings, true},
                                           Between{"OtherLayer", Layers::kDefault, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChaseCameraTest, ShownAgainItSnapsBackBehindTheBus) {
  Ground();
  VehicleController& bus = MakeBus(LoadBuses().front());
  ChaseCamera& cam = Camera();
  Frames(2);
  cam.GetGameObject().SetActive(false);  // a cut-scene camera takes over
  bus.GetTransform().SetPosition({40, 0, 25});
  bus.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
  Frames(30);
  cam.GetGameObject().SetActive(true);
  // A single frame, so easing over would be caught on the way. The bus has moved about 47 m (40
  // along x, 25 along z) and now faces +x, which puts the resting place on its -x side.
  Frames(1);
  const Vector3 want = Pos(bus) - bus.GetTransform().Forward() * cam.Distance + Vector3::Up() * cam.Height;
  EXPECT_LT(Vector3::Distance(At(cam), want), 0.05f) << "no long swing across the city";
}

}  // namespace
