/*
 * Samples single pixels of the menu's pictures instead of comparing whole images. Each table row
 * names a sprite, its side length, a probe point and the colour expected there; the loop then
 * checks size, opacity, colour and clear corners. The null and size assertions come before the
 * calls to Pixel, which reads the texture's bytes without a bounds check.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "content/MenuSprites.h"

namespace {

// The RGBA of the pixel at (x, y), counted from the top left.
std::array<std::uint8_t, 4> Pixel(const Sprite& s, int x, int y) {
  const Texture2D& t = *s.texture;
  // Rows follow one another at four bytes a pixel: in a texture 128 wide, (3, 2) starts at byte (2
  // * 128 + 3) * 4 = 1036.
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4;
  return {t.rgba[at], t.rgba[at + 1], t.rgba[at + 2], t.rgba[at + 3]};
}

}  // namespace

TEST(MenuSprites, PicturesAreSolidInsideAndClearAtTheCorners) {
  const Color orange{0.98f, 0.66f, 0.14f, 1.0f};
  struct Case {
    const char* what;
    std::shared_ptr<const Sprite> sprite;
    int size;
    int probeX, probeY;  // a pixel that must be solid
    std::array<std::uint8_t, 3> rgb;
  };
  const int b = MenuSprites::BadgePixels;
  const int s = MenuSprites::StarPixels;
  const Case cases[] = {
      {"the play badge's arrow", MenuSprites::MissionBadge("p", orange, MenuSprites::Badge::Play), b, b / 2, b / 2, {255, 255, 255}},
      {"the play badge's disc", MenuSprites::MissionBadge("p", orange, MenuSprites::Badge::Play), b, b / 2, b / 8, {250, 168, 36}},
      {"the lock badge's keyhole", MenuSprites::MissionBadge("l", orange, MenuSprites::Badge::Lock), b, b / 2, b * 57 / 100, {250, 168, 36}},
      {"a filled star", MenuSprites::Star(true), s, s / 2, s / 2, {255, 199, 46}},
      {"the ring", MenuSprites::Ring("r", orange), b, b / 2, 6, {250, 168, 36}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.sprite && c.sprite->texture) << c.what;
    ASSERT_EQ(c.sprite->texture->width, c.size);
    ASSERT_EQ(c.sprite->texture->rgba.size(), static_cast<size_t>(c.size * c.size * 4));
    const auto p = Pixel(*c.sprite, c.probeX, c.probeY);
    EXPECT_EQ(p[3], 255) << c.what;
    // The tint's 0.98, 0.66 and 0.14 times 255 are 249.9, 168.3 and 35.7, hence 250, 168, 36 in
    // the table; the tolerance of 3 absorbs rounding.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[static_cast<size_t>(k)], c.rgb[static_cast<size_t>(k)], 3) << c.what;
    for (const auto& [x, y] : {std::pair{0, 0}, {c.size - 1, 0}, {0, c.size - 1}, {c.size - 1, c.size - 1}}) {
      EXPECT_EQ(Pixel(*c.sprite, x, y)[3], 0) << c.what << " corner " << x << "," << y;
    }
  }
  EXPECT_EQ(Pixel(*MenuSprites::Ring("r", orange), b / 2, b / 2)[3], 0) << "a ring is open in the middle";
  EXPECT_NE(Pixel(*MenuSprites::Star(false), s / 2, s / 2), Pixel(*MenuSprites::Star(true), s / 2, s / 2));
}
