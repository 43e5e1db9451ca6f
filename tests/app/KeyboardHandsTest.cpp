// A keyboard's hands on the bus's controls: only -1, 0 or 1 on each, a change at most every
// 0.15 s, 0.25 s late; and over a few changes they give what the driver wished on average.
#include "app/KeyboardHands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The hands are given the time as an argument, so the tests step it by frames and need no real
// clock.
constexpr double kFrame = 1.0 / 60.0;

TEST(KeyboardHands, KeysOnlyPressOrReleaseNoFasterThanAFingerAndMeetTheWishOnAverage) {
  struct Case {
    float throttle, steer, brake;
  };
  const Case cases[] = {{0.4f, -0.25f, 0}, {-0.7f, 0.6f, 0.5f}, {1, 0.1f, 1}, {0, -1, 0.2f}, {0.15f, 0.45f, 0}};
  for (const Case& c : cases) {
    KeyboardHands hands;
    VehicleInput wish;
    wish.throttle = c.throttle;
    wish.steer = c.steer;
    wish.brake = c.brake;
    VehicleInput last;
    // -1 marks an axis that has not changed yet; its first change has no earlier one to keep a
    // distance from.
    double changed[3] = {-1, -1, -1};
    double sum[3] = {0, 0, 0};
    int counted = 0;
    for (int frame = 0; frame < 60 * 8; ++frame) {
      const double now = frame * kFrame;
      const VehicleInput keys = hands.Give(wish, now);
      const float got[3] = {keys.throttle, keys.steer, keys.brake};
      const float before[3] = {last.throttle, last.steer, last.brake};
      for (int axis = 0; axis < 3; ++axis) {
        ASSERT_TRUE(got[axis] == -1 || got[axis] == 0 || got[axis] == 1) << "axis " << axis << " gave " << got[axis];
        if (got[axis] != before[axis]) {
          if (changed[axis] >= 0) {
            // The small margin absorbs rounding in frame * kFrame. At 60 frames a second, 0.15 s
            // is 9 frames.
            ASSERT_GE(now - changed[axis], KeyboardHands::kChangeSeconds - 1e-6) << "axis " << axis << " at " << now;
          }
          changed[axis] = now;
        }
        // The first 120 frames, 2 s, are left out so that the late start does not pull the average
        // down. Of 480 frames 360 count: for a wish of 0.4 the sum may lie between 108 and 180.
        if (frame >= 120) sum[axis] += got[axis];
      }
      ASSERT_GE(keys.brake, 0.0f) << "the brake is one key";
      if (frame >= 120) ++counted;
      last = keys;
    }
    const float wished[3] = {c.throttle, c.steer, c.brake};
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(sum[axis] / counted, wished[axis], 0.1) << "axis " << axis << " wished " << wished[axis];
    }
  }
}

TEST(KeyboardHands, WhatTheDriverDecidesReachesTheKeysAQuarterOfASecondLater) {
  KeyboardHands hands;
  VehicleInput idle, go;
  go.throttle = 1;
  go.steer = -1;
  go.handbrake = true;
  double pressedAt = -1;
  for (int frame = 0; frame < 120; ++frame) {
    const double now = frame * kFrame;
    const VehicleInput keys = hands.Give(now >= 1.0 ? go : idle, now);
    // Only the first press is recorded, and steering and handbrake must arrive in that same frame,
    // so the delay holds for the controls together.
    if (pressedAt < 0 && keys.throttle == 1) {
      pressedAt = now;
      EXPECT_EQ(keys.steer, -1);
      EXPECT_TRUE(keys.handbrake);
    }
    if (now < 1.0 + KeyboardHands::kReactionSeconds - 1e-6) {
      ASSERT_EQ(keys.throttle, 0) << "at " << now;
      ASSERT_FALSE(keys.handbrake) << "at " << now;
    }
  }
  // The wish changes at 1 s, so the press is due at about 1.25 s, give or take one frame. A key
  // that was never pressed leaves pressedAt at -1 and fails here.
  EXPECT_NEAR(pressedAt, 1.0 + KeyboardHands::kReactionSeconds, kFrame + 1e-6);
}

}  // namespace
