// Pictures shrunk to fit a square: sizes kept in proportion, and each new pixel the alpha-weighted
// average of exactly the source pixels it covers.
#include "platform/image/TextureScaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

Texture2D Solid(int w, int h, std::uint8_t grey) {
  Texture2D t;
  t.width = w;
  t.height = h;
  t.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, grey);
  return t;
}

// One row of pixels, each given as {r, g, b, a}.
Texture2D Row(std::initializer_list<std::vector<std::uint8_t>> pixels) {
  Texture2D t;
  t.width = static_cast<int>(pixels.size());
  t.height = 1;
  for (const auto& p : pixels) t.rgba.insert(t.rgba.end(), p.begin(), p.end());
  return t;
}

}  // namespace

TEST(TextureScaler, TheLongerSideBecomesTheLimitAndTheOtherKeepsTheProportion) {
  struct Case {
    int w, h, maxSide, expectedW, expectedH;
  };
  const Case cases[] = {
      {4, 3, 512, 4, 3},        {512, 512, 512, 512, 512}, {513, 512, 512, 512, 511},
      {1024, 1024, 512, 512, 512}, {1024, 2, 512, 512, 1}, {3, 1000, 512, 2, 512},
      {1000, 1, 10, 10, 1},     {7, 5, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const Texture2D out = TextureScaler::FitWithin(Solid(c.w, c.h, 90), c.maxSide);
    EXPECT_EQ(out.width, c.expectedW) << c.w << "x" << c.h;
    EXPECT_EQ(out.height, c.expectedH) << c.w << "x" << c.h;
    ASSERT_EQ(out.rgba.size(), static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    EXPECT_EQ(out.rgba.front(), 90);
    EXPECT_EQ(out.rgba.back(), 90);
  }
}

TEST(TextureScaler, EachNewPixelAveragesTheSourcePixelsItCoversWeightedByAlpha) {
  // Six columns into four: the new pixels cover 1, 2, 1 and 2 of them, none twice.
  const Texture2D grey = TextureScaler::FitWithin(
      Row({{0, 0, 0, 255}, {10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255}, {40, 0, 0, 255}, {50, 0, 0, 255}}), 4);
  ASSERT_EQ(grey.width, 4);
  EXPECT_EQ(grey.rgba[0], 0);
  EXPECT_EQ(grey.rgba[4], 15);
  EXPECT_EQ(grey.rgba[8], 30);
  EXPECT_EQ(grey.rgba[12], 45);

  // A transparent pixel lends no colour, only its transparency; an all-transparent pair keeps
  // its plain average colour.
  const Texture2D edge = TextureScaler::FitWithin(
      Row({{200, 100, 0, 255}, {0, 0, 255, 0}, {10, 20, 30, 0}, {30, 40, 50, 0}}), 2);
  ASSERT_EQ(edge.width, 2);
  EXPECT_EQ(edge.rgba, (std::vector<std::uint8_t>{200, 100, 0, 128, 20, 30, 40, 0}));
}
