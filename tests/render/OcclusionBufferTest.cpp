// The small depth picture of the nearest buildings: what stands wholly behind them is hidden,
// and anything that may show past an edge, over a roof, in front or beside the eye is not.
#include <gtest/gtest.h>

#include "platform/rendering/Matrix4x4.h"
#include "render/logic/OcclusionBuffer.h"

namespace {

const Vector3 kEye{0, 1.5f, 0};
constexpr float kNear = 0.3f;

Bounds Box(Vector3 centre, Vector3 size) { return {centre, size * 0.5f}; }

// A camera at `eye` looking along +z, as the game's (left-handed, z forward) camera sees.
Matrix4x4 LookingNorth(Vector3 eye) {
  const Matrix4x4 view = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(eye, Quaternion::Identity(), Vector3::One()).Inverse();
  return Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, kNear, 500.0f) * view;
}

TEST(OcclusionBuffer, HidesOnlyWhatLiesWhollyBehindAWall) {
  OcclusionBuffer b;
  b.Begin(LookingNorth(kEye), kEye, kNear, 160, 90);
  // A wall 20 m wide and 10 m tall, 20 m ahead.
  b.AddOccluder(Matrix4x4::Identity(), Box({0, 5, 20}, {20, 10, 2}));
  struct Case {
    const char* what;
    Bounds box;
    bool hidden;
  };
  const Case cases[] = {
      {"a box behind the wall's middle", Box({0, 2, 40}, {2, 2, 2}), true},
      {"a box as tall as the wall, far behind it", Box({-6, 4, 90}, {4, 8, 4}), true},
      {"a box beside the wall", Box({30, 2, 40}, {2, 2, 2}), false},
      {"a box half past the wall's edge", Box({22, 2, 40}, {4, 2, 2}), false},
      {"a tower showing over the roof", Box({0, 25, 40}, {2, 10, 2}), false},
      {"a box in front of the wall", Box({0, 2, 10}, {2, 2, 2}), false},
      {"a box behind the eye", Box({0, 2, -10}, {2, 2, 2}), false},
      {"a box round the eye", Box(kEye, {2, 2, 2}), false},
      {"a box in the wall itself, past its face", Box({0, 5, 20.5f}, {2, 2, 0.5f}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(b.Hides(Matrix4x4::Identity(), c.box), c.hidden) << c.what;
}

TEST(OcclusionBuffer, ATurnedWallHidesWhatIsBehindIt) {
  OcclusionBuffer b;
  b.Begin(LookingNorth(kEye), kEye, kNear, 160, 90);
  const Matrix4x4 turned = Matrix4x4::TRS({0, 0, 20}, Quaternion::Euler({0, 30, 0}), Vector3::One());
  b.AddOccluder(turned, Box({0, 5, 0}, {20, 10, 2}));
  EXPECT_TRUE(b.Hides(Matrix4x4::Identity(), Box({0, 2, 60}, {2, 2, 2})));
  // A box placed by its own turned frame, behind the wall and beside it.
  EXPECT_TRUE(b.Hides(turned, Box({0, 2, 20}, {2, 2, 2})));
  EXPECT_FALSE(b.Hides(turned, Box({15, 2, 20}, {2, 2, 2})));
}

TEST(OcclusionBuffer, BoxesReachingTheNearPlaneHideNothing) {
  OcclusionBuffer b;
  b.Begin(LookingNorth(kEye), kEye, kNear, 160, 90);
  // Beside the eye and reaching behind it, one round the eye, and a wall whose face is nearer
  // than the near plane, which the GL cuts open.
  b.AddOccluder(Matrix4x4::Identity(), Box({3, 5, 10}, {2, 10, 40}));
  b.AddOccluder(Matrix4x4::Identity(), Box(kEye, {4, 4, 4}));
  b.AddOccluder(Matrix4x4::Identity(), Box({0, 5, 0.2f + 1.0f}, {40, 10, 2}));
  EXPECT_FALSE(b.Hides(Matrix4x4::Identity(), Box({3, 2, 50}, {1, 1, 1})));
  EXPECT_FALSE(b.Hides(Matrix4x4::Identity(), Box({0, 1.5f, 30}, {1, 1, 1})));
  // The same wall a little farther, its face beyond the near plane, hides it.
  b.AddOccluder(Matrix4x4::Identity(), Box({0, 5, 0.5f + 1.0f}, {40, 10, 2}));
  EXPECT_TRUE(b.Hides(Matrix4x4::Identity(), Box({0, 1.5f, 30}, {1, 1, 1})));
}

// A box beside the view whose nearest corner is about a centimetre past the near margin is in
// front of the eye, yet projects far off the picture's side: it covers no pixel as an
// occluder, and behind a wall across the view it is still not taken as hidden.
TEST(OcclusionBuffer, ABoxJustPastTheNearMarginBesideTheViewCoversAndIsHiddenByNothing) {
  constexpr float kJustPastTheMargin = kNear + 0.01f + 0.01f;
  const Bounds beside = Bounds{{31, 1.5f, kJustPastTheMargin + 2}, {1, 1, 2}};
  ASSERT_FLOAT_EQ(beside.Min().z, kJustPastTheMargin);
  OcclusionBuffer b;
  b.Begin(LookingNorth(kEye), kEye, kNear, 160, 90);
  b.AddOccluder(Matrix4x4::Identity(), beside);
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) ASSERT_GT(b.DepthAt(x, y), 1.0f) << x << ", " << y;
  }
  b.AddOccluder(Matrix4x4::Identity(), Box({0, 5, 20}, {200, 10, 2}));
  EXPECT_FALSE(b.Hides(Matrix4x4::Identity(), beside));
  EXPECT_TRUE(b.Hides(Matrix4x4::Identity(), Box({0, 2, 40}, {2, 2, 2}))) << "the wall itself does hide";
}

// Looking straight down z through a 4 x 4 picture of 1 m pixels: an edge across a pixel
// leaves it uncovered, and the depth kept is the face toward the eye, not the back.
TEST(OcclusionBuffer, CoversWholePixelsOnlyAtTheFrontFacesDepth) {
  const Matrix4x4 view = Matrix4x4::Scale({1, 1, -1});
  const Matrix4x4 viewProj = Matrix4x4::Orthographic(-2, 2, -2, 2, 1, 100) * view;
  OcclusionBuffer b;
  b.Begin(viewProj, {0, 0, -50}, 0.5f, 4, 4);
  b.AddOccluder(Matrix4x4::Identity(), Bounds{{-0.75f, 0, 15}, {1.25f, 3, 5}});  // x -2..0.5, z 10..20
  for (int y = 0; y < 4; ++y) {
    EXPECT_LE(b.DepthAt(0, y), 1.0f);
    EXPECT_LE(b.DepthAt(1, y), 1.0f);
    EXPECT_GT(b.DepthAt(2, y), 1.0f) << "a pixel half covered counts as uncovered";
    EXPECT_GT(b.DepthAt(3, y), 1.0f);
  }
  EXPECT_TRUE(b.Hides(Matrix4x4::Identity(), Bounds{{-1.5f, 0, 12}, {0.4f, 0.4f, 1}}));
  EXPECT_FALSE(b.Hides(Matrix4x4::Identity(), Bounds{{-1.5f, 0, 8}, {0.4f, 0.4f, 0.5f}})) << "in front of the face";
}

}  // namespace
