// The frame's culling: the nearest occluders in view are drawn into the small picture, what
// stands wholly behind them is left out, and what it leaves out is counted.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/GameObject.h"
#include "platform/rendering/Occluder.h"
#include "render/logic/OcclusionCuller.h"

namespace {

const Vector3 kEye{0, 1.5f, 0};
constexpr float kNear = 0.3f;
const Bounds kCube{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};

class Culling : public EngineTest {
 protected:
  // A wall `width` m wide and `height` m tall on the ground, whose face toward the eye is `z` m
  // ahead, at `x`.
  void Wall(float x, float z, float width = 20, float height = 10) {
    GameObject& o = GameObject::Create("Building");
    o.GetTransform().SetPosition({x, height * 0.5f, z + 1});
    o.GetTransform().SetLocalScale({width, height, 2});
    o.AddComponent<Occluder>().box = kCube;
  }
  void Begin() {
    Frames(1);
    const Matrix4x4 view =
        Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(kEye, Quaternion::Identity(), Vector3::One()).Inverse();
    culler.Begin(Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, kNear, 500.0f) * view, kEye, kNear, 300);
  }
  static Matrix4x4 At(Vector3 p) { return Matrix4x4::TRS(p, Quaternion::Identity(), Vector3::One()); }
  OcclusionCuller culler;
};

TEST_F(Culling, WhatAWallHidesIsLeftOutAndCountedWithItsTriangles) {
  Wall(0, 20);
  Begin();
  EXPECT_EQ(culler.OccludersDrawn(), 1);
  EXPECT_TRUE(culler.Hides(At({0, 2, 40}), kCube, 12));
  EXPECT_TRUE(culler.Hides(At({3, 2, 60}), kCube, 100));
  EXPECT_FALSE(culler.Hides(At({0, 2, 10}), kCube, 12)) << "in front of the wall";
  EXPECT_FALSE(culler.Hides(At({40, 2, 40}), kCube, 12)) << "beside it";
  EXPECT_EQ(culler.HiddenObjects(), 2);
  EXPECT_EQ(culler.HiddenTriangles(), 112);
  // A new frame counts afresh.
  Begin();
  EXPECT_EQ(culler.HiddenObjects(), 0);
  EXPECT_EQ(culler.HiddenTriangles(), 0);
}

TEST_F(Culling, OnlyTheNearestOccludersInViewAndReachAreDrawn) {
  Wall(0, -30);   // behind the eye
  Wall(0, 400);   // beyond the draw distance
  Begin();
  EXPECT_EQ(culler.OccludersDrawn(), 0);
  EXPECT_FALSE(culler.Hides(At({0, 2, 450}), kCube, 12)) << "no picture: nothing is hidden";
  // More occluders than are drawn: low blocks ahead (below the eye), a wall in the middle,
  // and a tall wide wall at the far end that is not among the nearest, so it hides nothing.
  for (int i = 0; i < 60; ++i) Wall(static_cast<float>(i % 5) * 3.0f - 6.0f, 10.0f + 3.0f * static_cast<float>(i), 1, 1);
  Wall(0, 30, 4);
  Wall(0, 290, 200, 40);
  Begin();
  EXPECT_EQ(culler.OccludersDrawn(), static_cast<int>(OcclusionCuller::kMostOccluders));
  EXPECT_TRUE(culler.Hides(At({0, 2, 60}), kCube, 12)) << "behind the wall in the middle";
  EXPECT_FALSE(culler.Hides(At({60, 10, 295}), kCube, 12)) << "behind the far wall, which is not drawn";
}

}  // namespace
