// Which camera draws, and the projections between the screen and the world.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "platform/GameObject.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/Light.h"
#include "platform/rendering/Matrix4x4.h"

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class Cameras : public EngineTest {
 protected:
  Cameras() { Camera::SetScreenSize(1920, 1080); }
  ~Cameras() override { Camera::SetScreenSize(1920, 1080); }
  Camera& MakeCamera(const std::string& name, float depth, Vector3 at = {}, Vector3 euler = {}) {
    GameObject& o = GameObject::Create(name);
    o.GetTransform().SetPosition(at);
    o.GetTransform().SetEulerAngles(euler);
    Camera& c = o.AddComponent<Camera>();
    c.depth = depth;
    return c;
  }
};

}  // namespace

TEST_F(Cameras, TheEnabledCameraWithTheHighestDepthDraws) {
  EXPECT_EQ(Camera::Current(), nullptr);
  Camera& chase = MakeCamera("Chase", 0);
  Camera& cut = MakeCamera("StopCamera", -1);
  Camera& twin = MakeCamera("Twin", 0);
  EXPECT_EQ(Camera::Current(), &chase) << "a tie goes to the camera enabled first";
  cut.depth = 5;
  EXPECT_EQ(Camera::Current(), &cut);
  cut.SetEnabled(false);
  EXPECT_EQ(Camera::Current(), &chase);
  chase.GetGameObject().SetActive(false);
  EXPECT_EQ(Camera::Current(), &twin) << "a camera on a hidden object does not draw";
  Object::Destroy(twin.GetGameObject());
  Frames(1);
  EXPECT_EQ(Camera::Current(), nullptr);
  cut.SetEnabled(true);
  EXPECT_EQ(Camera::Current(), &cut);
}

TEST_F(Cameras, ScreenPointsBecomeRaysThroughTheFieldOfView) {
  Camera& c = MakeCamera("Main", 0, {1, 2, 3}, {0, 90, 0});  // looking along +x
  c.fieldOfView = 60;
  const float half = std::tan(30 * Mathf::Deg2Rad);
  struct Case {
    Vector2 pixel;
    Vector3 direction;  // before normalising, in world space
  };
  const Case cases[] = {
      {{960, 540}, {1, 0, 0}},
      {{960, 1080}, {1, half, 0}},                    // top edge
      {{960, 0}, {1, -half, 0}},                      // bottom edge
      {{1920, 540}, {1, 0, -half * 1920 / 1080.0f}},  // right edge: +x forward puts right at -z
      {{0, 1080}, {1, half, half * 1920 / 1080.0f}},  // top left corner
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.pixel.x << "," << k.pixel.y);
    Ray r = c.ScreenPointToRay(k.pixel);
    ExpectNear(r.direction, k.direction.Normalized());
    EXPECT_NEAR(Vector3::Dot(r.origin - Vector3(1, 2, 3), Vector3(1, 0, 0)), c.nearClipPlane, 1e-4f)
        << "rays start on the near plane";
    // Back onto the screen: the same pixel, at the distance along the view axis.
    Vector3 back = c.WorldToScreenPoint(r.GetPoint(10));
    EXPECT_NEAR(back.x, k.pixel.x, 0.05f);
    EXPECT_NEAR(back.y, k.pixel.y, 0.05f);
  }
  EXPECT_LT(c.WorldToScreenPoint({-5, 2, 3}).z, 0) << "a point behind the camera has negative depth";
}

// From 16:9 to 21:9 the vertical view stays and the sides widen; a narrower picture keeps
// 16:9's view from side to side and sees more above and below. The ray through the right edge
// agrees with the projection at every shape.
TEST_F(Cameras, NarrowPicturesKeepTheSidesOf16By9AndWideOnesTheHeight) {
  Camera& c = MakeCamera("Main", 0, {0, 0, 0}, {0, 0, 0});  // looking along +z
  c.fieldOfView = 60;
  const float half = std::tan(30 * Mathf::Deg2Rad);
  struct Case {
    int w, h;
    float sideTan, upTan;  // tangents of the half angles to the right edge and to the top edge
  };
  const Case cases[] = {
      {1920, 1080, half * 16 / 9.0f, half},
      {2560, 1080, half * 2560 / 1080.0f, half},       // 21:9: wider, as tall
      {800, 600, half * 16 / 9.0f, half * 16 / 9.0f * 0.75f},  // 4:3: as wide, taller
      {1280, 1024, half * 16 / 9.0f, half * 16 / 9.0f * 0.8f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
    Camera::SetScreenSize(k.w, k.h);
    const Vector3 right = c.ScreenPointToRay({static_cast<float>(k.w), static_cast<float>(k.h) * 0.5f}).direction;
    const Vector3 top = c.ScreenPointToRay({static_cast<float>(k.w) * 0.5f, static_cast<float>(k.h)}).direction;
    EXPECT_NEAR(right.x / right.z, k.sideTan, 1e-4f);
    EXPECT_NEAR(top.y / top.z, k.upTan, 1e-4f);
    const Vector3 ndc = c.ProjectionMatrix().MultiplyPoint(c.WorldToCameraMatrix().MultiplyPoint3x4(right * 10));
    EXPECT_NEAR(ndc.x, 1, 1e-3f);
  }
  EXPECT_NEAR(Camera::VerticalFieldOfView(60, 0), 60, 1e-4f) << "no picture yet: the field of view as set";
  EXPECT_LE(Camera::VerticalFieldOfView(170, 0.1f), 179) << "never past the limit";
}

TEST_F(Cameras, ViewAndProjectionPutTheNearAndFarPlanesAtTheDepthLimits) {
  Camera::SetScreenSize(1280, 720);
  Camera& c = MakeCamera("Main", 0, {0, 5, -10}, {20, 30, 0});
  c.nearClipPlane = 0.5f;
  c.farClipPlane = 300;
  const Matrix4x4 viewProj = c.ProjectionMatrix() * c.WorldToCameraMatrix();
  const Vector3 eye = c.GetTransform().Position(), fwd = c.GetTransform().Forward();
  EXPECT_LT(c.WorldToCameraMatrix().MultiplyPoint3x4(eye + fwd * 7).z, 0) << "OpenGL eyes look down -z";
  ExpectNear(viewProj.MultiplyPoint(eye + fwd * 0.5f), {0, 0, -1});
  ExpectNear(viewProj.MultiplyPoint(eye + fwd * 300), {0, 0, 1}, 2e-3f);
  // A ray through a pixel lands on the same pixel in clip space.
  Ray r = c.ScreenPointToRay({1000, 200});
  Vector3 ndc = viewProj.MultiplyPoint(r.GetPoint(40));
  EXPECT_NEAR((ndc.x + 1) * 0.5f * 1280, 1000, 0.1f);
  EXPECT_NEAR((ndc.y + 1) * 0.5f * 720, 200, 0.1f);
}

TEST(Matrices, InverseUndoesAnyTransformAndASingularMatrixGivesTheIdentity) {
  const Matrix4x4 cases[] = {
      Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 1, 1}),
      Matrix4x4::TRS({-4, 0, 9}, Quaternion::Euler(-80, 170, 5), {2, 0.5f, 3}),
      Matrix4x4::Perspective(60, 16 / 9.0f, 0.3f, 1000),
  };
  for (const Matrix4x4& m : cases) {
    Matrix4x4 p = m * m.Inverse();
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(p(r, c), r == c ? 1.0f : 0.0f, 1e-4f);
    }
  }
  Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
  EXPECT_EQ(flat.Inverse().m, Matrix4x4::Identity().m);
  // TRS agrees with the transform's own arithmetic.
  Quaternion q = Quaternion::Euler(30, 60, 10);
  Vector3 p = Matrix4x4::TRS({1, 2, 3}, q, {2, 2, 2}).MultiplyPoint3x4({1, 0, 0});
  ExpectNear(p, Vector3(1, 2, 3) + q * Vector3(2, 0, 0));
}

using Lights = EngineTest;

TEST_F(Lights, TheSunIsTheFirstEnabledDirectionalLight) {
  EXPECT_EQ(Light::Sun(), nullptr);
  GameObject& lamp = GameObject::Create("Lamp");
  lamp.AddComponent<Light>().type = LightType::Point;
  EXPECT_EQ(Light::Sun(), nullptr) << "a point light is no sun";
  GameObject& sunObject = GameObject::Create("Sun");
  sunObject.GetTransform().SetEulerAngles({90, 0, 0});
  Light& sun = sunObject.AddComponent<Light>();
  EXPECT_EQ(Light::Sun(), &sun);
  ExpectNear(sun.Direction(), {0, -1, 0});
  sunObject.SetActive(false);
  EXPECT_EQ(Light::Sun(), nullptr);
}
