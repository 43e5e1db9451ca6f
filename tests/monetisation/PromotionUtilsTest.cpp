// The promotion scripts' files and icons: names in the data folder, PNG loading within the icon
// limits and scaled to the size held, and sprites over the loaded pixels.
#include <gtest/gtest.h>

#include "PromotionFixture.h"
#include "monetisation/NativeAdsUtils.h"
#include "monetisation/SelfCrossPromoUtils.h"
#include "monetisation/Utils.h"
#include "platform/Debug.h"
#include "platform/image/PngWriter.h"

namespace {

using PromotionFilesTest = PromotionTest;

// All four channels of every pixel are 200. An even picture keeps its values when it is scaled, so
// the test can look for 200 whatever the scaling method.
std::string Png(int width, int height) {
  Texture2D t;
  t.width = width;
  t.height = height;
  t.rgba.assign(static_cast<std::size_t>(width * height * 4), 200);
  std::vector<std::uint8_t> png;
  std::string error;
  EXPECT_TRUE(PngWriter::Encode(t, png, error)) << error;
  return std::string(png.begin(), png.end());
}

}  // namespace

// Checks the three sets of helpers against written-out names. The names matter beyond one run,
// because a cache is found again only under the name it was saved with.
TEST_F(PromotionFilesTest, EachScriptNamesItsCacheAndIconsInTheDataFolder) {
  struct Case {
    std::filesystem::path cache, icon0, icon12;
    std::string_view constant;
    // A plain function pointer, so that the existence check runs inside the loop, both before and
    // after the file is written. The paths, in contrast, are worked out once when the table is
    // built.
    bool (*exists)();
    const char* cacheName;
    const char* icon0Name;
    const char* icon12Name;
  };
  const Case cases[] = {
      {SelfCrossPromoUtils::GetSettingsFilePath(), SelfCrossPromoUtils::GetImagePath(0),
       SelfCrossPromoUtils::GetImagePath(12), SelfCrossPromoUtils::MORE_APPS_FILENAME,
       &SelfCrossPromoUtils::ConfigFileExists, "Corvane_SelfCrossPromo.json", "SelfCrossPromo_0.png",
       "SelfCrossPromo_12.png"},
      {NativeAdsUtils::GetSettingsFilePath(), NativeAdsUtils::GetImagePath(0), NativeAdsUtils::GetImagePath(12),
       NativeAdsUtils::MORE_APPS_FILENAME, &NativeAdsUtils::ConfigFileExists, "Corvane_NativeAds.json",
       "NativeAds_0.png", "NativeAds_12.png"},
      {Utils::GetSettingsFilePath(), Utils::GetImagePath(0), Utils::GetImagePath(12), Utils::MORE_APPS_FILENAME,
       &Utils::ConfigFileExists, "Corvane_MoreApps.json", "MoreAppIcon_0.png",
       "MoreAppIcon_12.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cache, dir_ / c.cacheName);
    EXPECT_EQ(c.constant, c.cacheName);
    EXPECT_EQ(c.icon12, dir_ / c.icon12Name);
    EXPECT_EQ(c.icon0, dir_ / c.icon0Name);
    // By the second and third pass the earlier scripts' caches are already in the folder, so this
    // also shows that a script does not take another's file for its own.
    EXPECT_FALSE(c.exists()) << c.cacheName;
    Write(c.cacheName, "{}");
    EXPECT_TRUE(c.exists()) << c.cacheName;
  }
}

TEST_F(PromotionFilesTest, LoadPngGivesATextureOnlyForAPngWithinTheIconLimitsScaledToFit512) {
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // none: no file
    int width, height;                 // of the texture; 0: no texture
    const char* error;                 // in the one error line; nullptr: no line
  };
  // The longer side is brought down to 512 and the other follows: 300 x 600 becomes 300 * 512 /
  // 600 = 256 wide, and 1024 x 2 becomes 512 x 1. A side of 1024 is still accepted and scaled,
  // while 1025 is refused. The cut at 40 bytes falls just after the signature and header, which
  // take 33, so the size can be read but the pixels cannot.
  const Case cases[] = {
      {"no file", std::nullopt, 0, 0, nullptr},
      {"an icon", Png(4, 3), 4, 3, nullptr},
      {"an icon of the largest size held", Png(512, 512), 512, 512, nullptr},
      {"a larger one, scaled down", Png(1024, 1024), 512, 512, nullptr},
      {"a wide one keeps its proportions", Png(1024, 2), 512, 1, nullptr},
      {"a tall one too", Png(300, 600), 256, 512, nullptr},
      {"not a PNG", std::string("GIF89a") + std::string(64, 'x'), 0, 0, "not a readable PNG"},
      {"cut short", Png(16, 16).substr(0, 40), 0, 0, "PNG"},
      {"wider than allowed", Png(1025, 1), 0, 0, "PNG"},
      {"a file over 2 MiB", std::string((2u << 20) + 1, 'x'), 0, 0, "larger than 2097152 bytes"},
  };
  for (const Case& c : cases) {
    const std::string file = "Icon.png";
    // The same name is used for each row, so the file from the row before has to go, or a row
    // without bytes would load it.
    std::filesystem::remove(dir_ / file);
    if (c.bytes) Write(file, *c.bytes);
    LogCapture log;
    std::shared_ptr<Texture2D> texture = SelfCrossPromoUtils::LoadPNG(dir_ / file);
    // No texture counts as size 0, which lets one table column hold both the size and the refusal.
    EXPECT_EQ(texture ? texture->width : 0, c.width) << c.name;
    EXPECT_EQ(texture ? texture->height : 0, c.height) << c.name;
    if (texture) {
      EXPECT_EQ(texture->rgba.size(), static_cast<std::size_t>(texture->width * texture->height * 4));
      EXPECT_EQ(texture->rgba.front(), 200) << c.name << ": the pixels survive the scaling";
    }
    if (c.error) {
      // Exactly one error line for a refused file. A missing file is no error and logs nothing, as
      // the first row shows.
      ASSERT_EQ(log.CountErrors(), 1) << c.name;
      EXPECT_EQ(log.Records()[0].text.rfind("SelfCrossPromo: cannot use icon '" + (dir_ / file).string() + "': ", 0), 0u)
          << log.Records()[0].text;
      EXPECT_NE(log.Records()[0].text.find(c.error), std::string::npos) << log.Records()[0].text;
    } else {
      EXPECT_TRUE(log.Records().empty()) << c.name;
    }
    // Refused rows pass a null texture here, and the result must then be null as well.
    EXPECT_EQ(SelfCrossPromoUtils::SpriteFromTex2d(texture) != nullptr, c.width > 0) << c.name;
    if (c.bytes) {
      // Scaling affects only the texture in memory; the file on disk stays as it was written.
      EXPECT_TRUE(Read(file) == *c.bytes) << c.name << ": the cached file keeps what was sent";
    }
  }
}

TEST_F(PromotionFilesTest, ASpriteSharesTheLoadedPixelsRatherThanHoldingACopy) {
  Write("SelfCrossPromo_3.png", IconPng(33));
  std::shared_ptr<Texture2D> texture = SelfCrossPromoUtils::LoadPNG(SelfCrossPromoUtils::GetImagePath(3));
  ASSERT_TRUE(texture);
  std::shared_ptr<const Sprite> sprite = SelfCrossPromoUtils::SpriteFromTex2d(texture);
  ASSERT_TRUE(sprite && sprite->texture);
  // Compares addresses, not contents, since a copy would have equal pixels and pass any other
  // check.
  EXPECT_EQ(sprite->texture.get(), texture.get()) << "one copy of an icon's pixels";
  EXPECT_EQ(sprite->texture->width, 4);
  // Drops the test's own reference. The read below then works only because the sprite shares
  // ownership of the texture.
  texture.reset();
  EXPECT_EQ(sprite->texture->rgba.at(0), 33) << "the sprite keeps the pixels alive by itself";
  // Goes by index through the file written above, so the path, the loading and the sprite are
  // tested together.
  EXPECT_EQ(SelfCrossPromoUtils::GetSprite(3)->texture->rgba.at(0), 33);
  EXPECT_EQ(SelfCrossPromoUtils::GetSprite(4), nullptr) << "no file, no sprite";
}
