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

TEST_F(OrbitCamera, LeftAloneItCirclesAtASpeedThatDependsOnTheFrameRate) {
  struct Case {
    float frameSeconds;
    float degreesPerFrame;  // xSpeed * 0.005 * distance * 0.02 / (frame time * smoothTime)
  };
  for (const Case c : {Case{1.0f / 60, 1.8f}, Case{1.0f / 30, 0.9f}}) {
    SCOPED_TRACE(c.frameSeconds);
    DragMouseOrbitAutomated& orbit = Make(10);
    Frames(1, c.frameSeconds);  // Start, then the first orbit step
    EXPECT_NEAR(orbit.rotationYAxis, 0.06f, 1e-4f) << "the first frame adds 0.06 degrees";
    Frames(400, c.frameSeconds);
    const float before = orbit.rotationYAxis;
    Frames(1, c.frameSeconds);
    EXPECT_NEAR(orbit.rotationYAxis - before, c.degreesPerFrame, 1e-3f);
    EXPECT_NEAR(Vector3::Distance(CameraPosition(), Vector3::Zero()), 5.0f, 1e-3f) << "circling keeps the distance";
    Object::Destroy(orbit.GetGameObject());
    Frames(1);
  }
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

TEST_F(OrbitCamera, ThePressFrameAddsNoMovementAndTheReleaseFrameCirclesAgain) {
  DragMouseOrbitAutomated& orbit = Make();
  InputFeed::PointerMovedTo({100, 100});
  Frames(1);
  orbit.velocityX = 0;
  InputFeed::PointerButton(0, true);
  InputFeed::PointerMovedTo({300, 100});
  Frames(1);
  EXPECT_TRUE(orbit.dragging);
  EXPECT_EQ(orbit.velocityX, 0.0f) << "no drag and no circling on the press frame";

  InputFeed::PointerMovedTo({350, 100});
  Frames(1);
  const float mouseX = Input::GetAxis("Mouse X");
  ASSERT_NE(mouseX, 0.0f);
  const float t = (1.0f / 60.0f) * orbit.smoothTime;
  EXPECT_NEAR(orbit.velocityX, 120.0f * mouseX * 5.0f * 0.02f * (1 - t), 1e-4f) << "a held drag turns the view";

  const float held = orbit.velocityX;
  InputFeed::PointerButton(0, false);
  Frames(1);
  EXPECT_FALSE(orbit.dragging);
  EXPECT_NEAR(orbit.velocityX, (held + 0.06f) * (1 - t), 1e-4f) << "the release frame circles";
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
