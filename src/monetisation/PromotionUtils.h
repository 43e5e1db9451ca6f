// Files of a promotion script in the data folder (its cached descriptor, its icons by list
// position) and the icons as sprites. One set of operations serves the three scripts, each
// through its own names: SelfCrossPromoUtils, NativeAdsUtils and Utils.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Sprite.h"
#include "platform/image/PngDecoder.h"

// What tells one promotion script's files and log lines from another's.
struct PromotionNames {
  std::string_view logPrefix;       // starts every log line, e.g. "SelfCrossPromo: "
  std::string_view descriptorFile;  // cached descriptor, e.g. "Corvane_SelfCrossPromo.json"
  std::string_view iconPrefix;      // icon i is iconPrefix + i + ".png", e.g. "SelfCrossPromo_0.png"
};

class PromotionFiles {
 public:
  // Icons larger than this are refused, downloaded or cached.
  static constexpr PngLimits kIconLimits{1024, 1024, 2u << 20, 2u << 20};
  static constexpr std::size_t kMaxIconFileBytes = 2u << 20;
  // Loaded icons are scaled down to fit this square (the cached file keeps what was sent): they
  // are shown far smaller, and 64 icons at 1024 x 1024 would hold 256 MiB of pixels.
  static constexpr int kMaxIconSidePixels = 512;
  static constexpr std::size_t kMaxIconPixelBytes = std::size_t{kMaxIconSidePixels} * kMaxIconSidePixels * 4;

  static std::filesystem::path SettingsFilePath(const PromotionNames& names);
  static bool ConfigFileExists(const PromotionNames& names);
  // "SelfCrossPromo_" + index in decimal without leading zeros + ".png". [Limit: index >= 0]
  static std::string ImageFileName(const PromotionNames& names, int index);
  static std::filesystem::path ImagePath(const PromotionNames& names, int index);
  // The decoded PNG at `filePath`, scaled down to fit kMaxIconSidePixels; null when there is no
  // such file, and null after one error line when it is not a PNG within kIconLimits (never a
  // broken texture).
  static std::shared_ptr<Texture2D> LoadPNG(const PromotionNames& names, const std::filesystem::path& filePath);
  // A sprite over the whole texture, sharing its pixels (no copy); null for a null texture.
  // (Our sprites always cover their whole texture and are drawn centred in their image's
  // rectangle, so there is no pivot or pixels-per-unit to set.)
  static std::shared_ptr<const Sprite> SpriteFromTex2d(const std::shared_ptr<const Texture2D>& tex);
  static std::shared_ptr<const Sprite> GetSprite(const PromotionNames& names, int index);
};

template <const PromotionNames& Names>
class PromotionUtils {
 public:
  static constexpr std::string_view MORE_APPS_FILENAME = Names.descriptorFile;

  static std::filesystem::path GetSettingsFilePath() { return PromotionFiles::SettingsFilePath(Names); }
  static bool ConfigFileExists() { return PromotionFiles::ConfigFileExists(Names); }
  static std::filesystem::path GetImagePath(int index) { return PromotionFiles::ImagePath(Names, index); }
  static std::shared_ptr<Texture2D> LoadPNG(const std::filesystem::path& filePath) {
    return PromotionFiles::LoadPNG(Names, filePath);
  }
  static std::shared_ptr<const Sprite> SpriteFromTex2d(const std::shared_ptr<const Texture2D>& tex) {
    return PromotionFiles::SpriteFromTex2d(tex);
  }
  static std::shared_ptr<const Sprite> GetSprite(int index) { return PromotionFiles::GetSprite(Names, index); }
};
