/*
 * Rotates known directions and compares the results within a tolerance, while the modulo and
 * zero-vector cases are compared exactly.
 */
#include <gtest/gtest.h>

#include "platform/Math.h"

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerAnglesRoundTrip) {
  const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 90, 0}, {45, 200, 0}, {350, 10, 5}, {0, 0, 270}};
  for (Vector3 e : cases) {
    Quaternion q = Quaternion::Euler(e);
    // One rotation can be written as several angle triples, so the rebuilt rotation is compared,
    // not the angles: 45,200,0 may come back as other numbers.
    Quaternion back = Quaternion::Euler(q.EulerAngles());
    EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Math, YawTurnsForwardTowardRight) {
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
  // A positive turn about Right tips Forward down, so it takes -90 to bring it up.
  ExpectNear(Quaternion::AngleAxis(-90, Vector3::Right()) * Vector3::Forward(), Vector3::Up());
}

TEST(Math, LookRotationPointsForwardAndSurvivesZero) {
  Vector3 dir = Vector3(3, 1, -2).Normalized();
  ExpectNear(Quaternion::LookRotation(dir) * Vector3::Forward(), dir);
  ExpectNear(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
  Quaternion zero = Quaternion::LookRotation(Vector3::Zero());
  EXPECT_EQ(zero, Quaternion::Identity());
}

TEST(Math, RepeatIsAMathematicalModulo) {
  // std::fmod(-1, 5) would give -1; Repeat stays from 0 up to, but not including, 5.
  EXPECT_EQ(Mathf::Repeat(-1, 5), 4);
  EXPECT_EQ(Mathf::Repeat(-5, 5), 0);
  EXPECT_EQ(Mathf::Repeat(7, 5), 2);
}

TEST(Math, NormalizedZeroStaysZero) { EXPECT_EQ(Vector3::Zero().Normalized(), Vector3::Zero()); }
