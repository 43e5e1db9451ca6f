#include "garage/DragMouseOrbitAutomated.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"

namespace {

// A camera orbiting a target at the origin, starting at yaw 0 (behind it on -z) and the
// pitch given, with the defaults of the behaviour unless a test changes them.
class OrbitCamera : public EngineTest {
 protected:
  DragMouseOrbitAutomated& Make(float startPitch = 0, bool withTarget = true) {
    target_ = &GameObject::Create("target");
    GameObject& cam = GameObject::Create("camera");
    cam.GetTransform().SetEulerAngles({startPitch, 0, 0});
    cam.GetTransform().SetPosition({0, 0, -5});
    DragMouseOrbitAutomated& orbit = cam.AddComponent<DragMouseOrbitAutomated>();
    if (withTarget) orbit.target = *target_;
    orbit_ = &orbit;
    return orbit;
  }
  // A box the camera must not see through, on the layer it is told to avoid, whose near face
  // lies `near` metres behind the target (on -z).
  void Wall(float near, float thickness = 0.5f) {
    GameObject& wall = GameObject::Create("wall");
    wall.SetLayer(Layers::kBuildings);
    wall.GetTransform().SetPosition({0, 0, -near - thickness * 0.5f});
    wall.AddComponent<BoxCollider>().SetSize({4, 4, thickness});
    orbit_->Layermask = Layers::Mask(Layers::kBuildings);
  }
  Vector3 CameraPosition() const { return orbit_->GetTransform().Position(); }

  GameObject* target_ = nullptr;
  DragMouseOrbitAutomated* orbit_ = nullptr;
};

}  // namespace

TEST(OrbitClampAngle, WrapsOnceBeyondAFullTurnThenClamps) {
  struct Case {
    float angle, min, max, expected;
  };
  const Case cases[] = {
      {45, -20, 80, 45},    {-20.5f, -20, 80, -20}, {350, -20, 80, 80},  // 350 is not read as -10
      {-370, -20, 80, -10}, {370, -20, 80, 10},     {725, 0, 720, 365},  // wrapped once only
      {-725, -720, 0, -365},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(DragMouseOrbitAutomated::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
  }
}

TEST_F(OrbitCamera, WithoutATargetTheCameraNeverMoves) {
  Make(10, false);
  InputFeed::PointerButton(0, true);
  InputFeed::Scroll(3);
  Frames(30);
  EXPECT_EQ(CameraPosition(), Vector3(0, 0, -5));
  EXPECT_EQ(orbit_->velocityX, 0.0f);
}

TEST_F(OrbitCamera, LeftAloneItTurnsOnceInTwentySecondsAtAnyFrameRate) {
  // The same 24 s of game time cut into frames of 30, 60 and 144 a second: after an easing in
  // from rest the camera circles at 18 degrees a second, and every frame rate ends on the
  // same angle.
  std::vector<float> yaws;
  for (const int fps : {30, 60, 144}) {
    SCOPED_TRACE(fps);
    DragMouseOrbitAutomated& orbit = Make(10);
    const float dt = 1.0f / static_cast<float>(fps);
    Frames(1, dt);  // Start and the first step
    Frames(20 * fps - 1, dt);
    const float at20 = orbit.rotationYAxis;
    Frames(4 * fps, dt);
    EXPECT_NEAR((orbit.rotationYAxis - at20) / 4.0f, 18.0f, 0.01f) << "degrees a second once eased in";
    EXPECT_NEAR(Vector3::Distance(CameraPosition(), Vector3::Zero()), 5.0f, 1e-3f) << "circling keeps the distance";
    yaws.push_back(orbit.rotationYAxis);
    Object::Destroy(orbit.GetGameObject());
    Frames(1);
  }
  EXPECT_NEAR(yaws[0], yaws[1], 0.05f);
  EXPECT_NEAR(yaws[2], yaws[1], 0.05f);
  // 24 s at 18 degrees a second, less the easing from rest (18 / smoothTime).
  EXPECT_NEAR(yaws[1], 18.0f * 24.0f - 18.0f / 2.0f, 0.1f);
}

TEST_F(OrbitCamera, ADragTurnsWithThePointerAndGlidesALittleAtAnyFrameRate) {
  // A brisk 900-pixel drag over half a second, let go while moving: at each frame rate the
  // view turns by the same amount while held, then glides on a short way and settles back
  // into the circling.
  std::vector<float> held, glided;
  for (const int fps : {30, 60, 144}) {
    SCOPED_TRACE(fps);
    DragMouseOrbitAutomated& orbit = Make(10);
    orbit.isAuomated = false;
    const float dt = 1.0f / static_cast<float>(fps);
    InputFeed::PointerMovedTo({100, 500});
    Frames(1, dt);
    InputFeed::PointerButton(0, true);
    Frames(1, dt);
    EXPECT_TRUE(orbit.dragging);
    const float before = orbit.rotationYAxis;
    EXPECT_EQ(orbit.velocityX, 0.0f) << "the press frame adds no movement";
    const int steps = fps / 2;
    for (int i = 1; i <= steps; ++i) {
      InputFeed::PointerMovedTo({100 + 900.0f * static_cast<float>(i) / static_cast<float>(steps), 500});
      Frames(1, dt);
    }
    held.push_back(orbit.rotationYAxis - before);
    InputFeed::PointerButton(0, false);
    Frames(1, dt);
    EXPECT_FALSE(orbit.dragging);
    EXPECT_LE(std::abs(orbit.velocityX), orbit.maxGlideDegreesPerSecond) << "a flick glides, it does not spin";
    Frames(6 * fps, dt);
    glided.push_back(orbit.rotationYAxis - before - held.back());
    EXPECT_NEAR(orbit.velocityX, 0.0f, 0.1f) << "and comes to rest";
    Object::Destroy(orbit.GetGameObject());
    Frames(1);
  }
  // 900 pixels of pointer are 90 units of "Mouse X", at 120 x 0.02 degrees each.
  for (const float h : held) EXPECT_NEAR(h, 216.0f, 0.5f);
  for (const float g : glided) {
    EXPECT_GT(g, 10.0f) << "it glides";
    EXPECT_LE(g, 120.0f / 2.0f + 0.5f) << "but no farther than the fastest glide eases out";
  }
  EXPECT_NEAR(glided[0], glided[2], 0.5f);
}

TEST_F(OrbitCamera, PitchStaysWithinItsLimitsWhateverTheDrag) {
  DragMouseOrbitAutomated& orbit = Make(350);  // read back as 350, not -10
  Frames(2);
  EXPECT_EQ(orbit.rotationXAxis, 80.0f) << "clamped to the upper limit on the first frame";
  // A long drag one way and then the other ends on the two limits.
  std::vector<float> ends;
  for (const float pixelsDown : {-60.0f, 60.0f, -60.0f}) {
    InputFeed::PointerMovedTo({500, 500});
    Frames(1);
    InputFeed::PointerButton(0, true);
    Frames(1);
    for (int i = 0; i < 40; ++i) {
      InputFeed::PointerMovedTo({500, 500 + pixelsDown * static_cast<float>(i + 1)});
      Frames(1);
      EXPECT_GE(orbit.rotationXAxis, -20.0f);
      EXPECT_LE(orbit.rotationXAxis, 80.0f);
    }
    InputFeed::PointerButton(0, false);
    Frames(240);
    ends.push_back(orbit.rotationXAxis);
  }
  EXPECT_EQ(std::min(ends[0], ends[1]), -20.0f);
  EXPECT_EQ(std::max(ends[0], ends[1]), 80.0f);
  EXPECT_EQ(ends[2], ends[0]);
}

TEST_F(OrbitCamera, ScrollingZoomsWithinTheDistanceLimits) {
  struct Case {
    float notches;  // forward positive: closer
    float distance;
  };
  DragMouseOrbitAutomated& orbit = Make();
  orbit.isAuomated = false;
  Frames(1);
  for (const Case c : {Case{1000, 0.5f}, Case{-1000, 15.0f}, Case{1000, 0.5f}}) {
    InputFeed::Scroll(c.notches);
    Frames(1);
    EXPECT_EQ(orbit.distance, c.distance);
    EXPECT_NEAR(Vector3::Distance(CameraPosition(), Vector3::Zero()), c.distance, 1e-3f);
  }
  // A small step moves by five times the axis.
  InputFeed::Scroll(-1);
  Frames(1);
  EXPECT_NEAR(orbit.distance, 0.5f + 5.0f * -Input::GetAxis("Mouse ScrollWheel"), 1e-5f);
  EXPECT_GT(orbit.distance, 0.5f);
}

TEST_F(OrbitCamera, WithoutCirclingAndInputItComesToRest) {
  DragMouseOrbitAutomated& orbit = Make();
  orbit.isAuomated = false;
  Frames(1);
  orbit.velocityX = 6;
  orbit.velocityY = -3;
  Frames(600);
  const float yaw = orbit.rotationYAxis;
  Frames(60);
  EXPECT_NEAR(orbit.rotationYAxis, yaw, 1e-3f);
  EXPECT_NEAR(orbit.velocityX, 0.0f, 1e-4f);
}

TEST_F(OrbitCamera, AnObstacleInTheWayPullsTheCameraInStepByStepUntilTheLineIsClear) {
  DragMouseOrbitAutomated& orbit = Make();
  orbit.isAuomated = false;
  orbit.distance = 10;
  orbit.distanceMax = 15;
  Frames(1);  // the camera at 10 behind the target
  ASSERT_NEAR(CameraPosition().z, -10.0f, 1e-4f);
  Wall(3.75f);
  // Each frame takes the hit's distance off: 10 - 3.75, then 6.25 - 3.75, then the line is clear.
  const float expected[] = {6.25f, 2.5f, 2.5f, 2.5f};
  for (float d : expected) {
    Frames(1);
    EXPECT_NEAR(orbit.distance, d, 1e-3f);
    EXPECT_NEAR(CameraPosition().z, -d, 1e-3f);
  }
}

TEST_F(OrbitCamera, APullInNeverReachesOrCrossesTheTarget) {
  struct Case {
    const char* what;
    float wallNear;
    float distanceMin;
    float scroll;  // this frame's zoom
  };
  const Case cases[] = {
      {"a zoom in the same frame leaves the camera nearer than the hit", 3.75f, 0.5f, 1000},
      {"an obstacle nearer than the closest zoom", 0.25f, 1.0f, 1000},
      {"an obstacle right at the target", 0.0f, 0.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DragMouseOrbitAutomated& orbit = Make();
    orbit.isAuomated = false;
    orbit.distanceMin = c.distanceMin;
    Frames(2);  // the camera at 5 behind the target
    Wall(c.wallNear);
    InputFeed::Scroll(c.scroll);
    for (int i = 0; i < 30; ++i) {
      Frames(1);
      ASSERT_TRUE(std::isfinite(orbit.distance));
      ASSERT_GE(orbit.distance, DragMouseOrbitAutomated::kClosestPull) << "frame " << i;
      ASSERT_LT(CameraPosition().z, 0.0f) << "the camera stays behind the target, frame " << i;
      ASSERT_GT(orbit.GetTransform().Forward().z, 0.99f) << "and keeps looking at it";
    }
    Object::Destroy(orbit.GetGameObject());
    Object::Destroy(*GameObject::Find("wall"));
    Frames(1);
  }
}

TEST_F(OrbitCamera, ARigidBodyOnTheCameraHasItsRotationFrozen) {
  DragMouseOrbitAutomated& orbit = Make();
  Rigidbody& body = orbit.GetGameObject().AddComponent<Rigidbody>();
  body.SetUseGravity(false);
  Frames(1);
  EXPECT_TRUE(body.FreezeRotationX() && body.FreezeRotationY() && body.FreezeRotationZ());
}
