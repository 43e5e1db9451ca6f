/*
 * Checks the heading, bearing and distance that a compass works out from a camera, a target and an
 * optional origin. The fixture hands the camera over through a callback, while targets are set
 * directly or through a callback of their own. Each test changes the scene, runs a frame so that
 * the compass updates, and then looks at its reading. Replacing the camera member changes what the
 * callback returns, but not the camera that the compass already holds.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/GameObject.h"
#include "platform/compass/Compass.h"

namespace {

class CompassTest : public EngineTest {
 protected:
  // Declared before the compass, so it is already filled when the callback that returns it is
  // installed.
  Handle<GameObject> camera = GameObject::Create("ChaseCamera");
  Compass& compass = MakeCompass();

  Compass& MakeCompass() {
    Compass& c = GameObject::Create("Compass").AddComponent<Compass>();
    // Captures the fixture, not the camera, so each call returns whatever the member holds at that
    // time.
    c.cameraSource = [this] { return camera; };
    return c;
  }
  // A positive pitch looks down; 90 is straight down.
  void Aim(float pitchDeg, float yawDeg) { camera->GetTransform().SetEulerAngles({pitchDeg, yawDeg, 0}); }
  GameObject& TargetAt(Vector3 p) {
    GameObject& t = GameObject::Create("BusStop");
    t.GetTransform().SetPosition(p);
    compass.target = t;
    return t;
  }
};

TEST_F(CompassTest, HeadingFollowsWhereTheCameraLooksOnTheGround) {
  struct Case {
    float pitch, yaw, heading;
  };
  // Straight down has no forward on the ground; the top of the view gives the heading.
  for (const Case c : {Case{0, 0, 0}, Case{0, 90, 90}, Case{0, -90, 270}, Case{0, 180, 180}, Case{30, 45, 45},
                       Case{-20, 300, 300}, Case{90, 30, 30}}) {
    Aim(c.pitch, c.yaw);
    Frames(1);
    ASSERT_TRUE(compass.Reading().hasCamera);
    const float h = compass.Reading().headingDegrees;
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 360.0f);
    // Compared as an angle, so that a heading of 359.999 counts as close to 0.
    EXPECT_NEAR(Mathf::DeltaAngle(h, c.heading), 0.0f, 0.01f) << c.pitch << "," << c.yaw;
  }
}

TEST_F(CompassTest, BearingDistanceAndArrowToTheTarget) {
  struct Case {
    float yaw;
    Vector3 target;
    float bearing, relative, distance;
  };
  // The relative angle is the bearing less the camera's yaw, brought into the range from -180 to
  // 180, with straight behind given as 180. In the last case the bearing is atan2(3, 4) = 36.87;
  // less 270 that is -233.13, and a full turn added makes 126.87.
  const Case cases[] = {
      {0, {0, 0, 10}, 0, 0, 10},        {0, {10, 0, 0}, 90, 90, 10},     {0, {-10, 5, 0}, 270, -90, 10},
      {90, {0, 0, 10}, 0, -90, 10},     {0, {0, 0, -4}, 180, 180, 4},    {270, {3, 0, 4}, 36.87f, 126.87f, 5},
  };
  for (const Case& c : cases) {
    Aim(0, c.yaw);
    GameObject& t = TargetAt(c.target);
    Frames(1);
    const CompassReading& r = compass.Reading();
    ASSERT_TRUE(r.hasTarget);
    EXPECT_NEAR(r.bearingDegrees, c.bearing, 0.01f) << c.yaw << " " << c.target.x << "," << c.target.z;
    EXPECT_NEAR(r.relativeDegrees, c.relative, 0.01f) << c.yaw << " " << c.target.x << "," << c.target.z;
    EXPECT_NEAR(r.distanceMetres, c.distance, 1e-4f) << "ground distance; height does not count";
    Object::Destroy(t);
  }
}

TEST_F(CompassTest, DistanceIsMeasuredFromTheOriginWhenOneIsSet) {
  camera->GetTransform().SetPosition({0, 3, -8});  // behind and above the bus
  GameObject& bus = GameObject::Create("Bus");
  compass.origin = bus;
  TargetAt({0, 0, 20});
  Frames(1);
  EXPECT_NEAR(compass.Reading().distanceMetres, 20.0f, 1e-4f);
  Object::Destroy(bus);
  Frames(2);
  // From z = -8 to z = 20 is 28 m; the camera's height of 3 m is left out.
  EXPECT_NEAR(compass.Reading().distanceMetres, 28.0f, 1e-4f) << "without the origin, from the camera";
}

TEST_F(CompassTest, KeepsTheCameraItStartedWithUntilReInit) {
  Handle<GameObject> first = camera;
  Frames(1);
  camera = GameObject::Create("CutSceneCamera");
  camera->GetTransform().SetEulerAngles({0, 90, 0});
  Frames(1);
  // The callback now returns the new camera, but the first one still exists and is kept.
  EXPECT_EQ(compass.Camera(), first.Get());
  EXPECT_NEAR(compass.Reading().headingDegrees, 0.0f, 0.01f);
  compass.ReInit();
  Frames(1);
  EXPECT_EQ(compass.Camera(), camera.Get());
  EXPECT_NEAR(compass.Reading().headingDegrees, 90.0f, 0.01f);
}

TEST_F(CompassTest, AMissingCameraOrTargetShowsNothingAndIsLookedForAgain) {
  Handle<GameObject> kept = camera;
  camera = nullptr;
  Frames(2);
  EXPECT_FALSE(compass.Reading().hasCamera);
  camera = kept;  // the scene's camera turns up later
  Frames(1);
  EXPECT_TRUE(compass.Reading().hasCamera);
  EXPECT_FALSE(compass.Reading().hasTarget);

  Handle<GameObject> next;
  // Captures by reference, so filling the handle later is enough for the compass to find the next
  // target.
  compass.targetSource = [&next] { return next; };
  GameObject& stop = TargetAt({0, 0, 5});
  Frames(1);
  EXPECT_TRUE(compass.Reading().hasTarget);
  Object::Destroy(stop);
  Frames(2);
  EXPECT_FALSE(compass.Reading().hasTarget) << "the reached target is gone";
  GameObject& finish = GameObject::Create("Finish");
  finish.GetTransform().SetPosition({5, 0, 0});
  // The compass has no target at this point, so it must ask the callback again by itself, without
  // ReInit.
  next = finish;
  Frames(1);
  ASSERT_TRUE(compass.Reading().hasTarget);
  EXPECT_NEAR(compass.Reading().bearingDegrees, 90.0f, 0.01f);

  Object::Destroy(*camera);
  // Cleared as well, so that the callback has no camera to offer in place of the destroyed one.
  camera = nullptr;
  Frames(2);
  EXPECT_FALSE(compass.Reading().hasCamera) << "the camera went with its scene: no reading, no crash";
  // The finish still exists, but without a camera there is no target reading either.
  EXPECT_FALSE(compass.Reading().hasTarget);
}

}  // namespace
