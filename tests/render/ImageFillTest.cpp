// How much of an image its fill amount shows: bars grow from the left, rings sweep clockwise
// from twelve o'clock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/logic/ImageFill.h"

namespace {

// The area of a polygon given in order round its edge.
float Area(const std::vector<Vector2>& p) {
  float twice = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vector2 a = p[i], b = p[(i + 1) % p.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) * 0.5f;
}

}  // namespace

TEST(ImageFills, TheShownAreaFollowsTheAmount) {
  std::vector<Vector2> poly;
  for (float amount : {0.1f, 0.25f, 0.5f, 0.9f, 1.0f}) {
    ImageFillPolygon(ImageFill::Horizontal, amount, poly);
    EXPECT_NEAR(Area(poly), amount, 1e-5f) << amount;
    for (const Vector2& v : poly) EXPECT_LE(v.x, amount + 1e-6f);
  }
  // A square's sweep covers exactly its share at every eighth of a turn, and grows in between.
  float previous = 0;
  for (int step = 1; step <= 64; ++step) {
    const float amount = static_cast<float>(step) / 64.0f;
    ImageFillPolygon(ImageFill::Radial, amount, poly);
    const float area = Area(poly);
    EXPECT_GT(area, previous) << amount;
    if (step % 8 == 0) {
      EXPECT_NEAR(area, amount, 1e-5f) << amount;
    }
    previous = area;
  }
  ImageFillPolygon(ImageFill::Simple, 0.3f, poly);
  EXPECT_NEAR(Area(poly), 1.0f, 1e-6f) << "a simple image ignores the amount";
}

TEST(ImageFills, ARadialFillStartsAtTwelveAndTurnsClockwise) {
  std::vector<Vector2> poly;
  ImageFillPolygon(ImageFill::Radial, 0.25f, poly);
  ASSERT_EQ(poly.size(), 4u);
  EXPECT_EQ(poly[0], Vector2(0.5f, 0.5f)) << "the centre";
  EXPECT_EQ(poly[1], Vector2(0.5f, 0.0f)) << "twelve o'clock (y down)";
  EXPECT_NEAR(poly[2].x, 1.0f, 1e-6f);
  EXPECT_NEAR(poly[2].y, 0.0f, 1e-6f);
  EXPECT_NEAR(poly[3].x, 1.0f, 1e-6f) << "a quarter turn ends at three o'clock";
  EXPECT_NEAR(poly[3].y, 0.5f, 1e-6f);
  for (ImageFill f : {ImageFill::Radial, ImageFill::Horizontal, ImageFill::Simple}) {
    ImageFillPolygon(f, 0.0f, poly);
    EXPECT_TRUE(poly.empty()) << "nothing at 0";
    ImageFillPolygon(f, -2.0f, poly);
    EXPECT_TRUE(poly.empty()) << "amounts are clamped";
  }
}
