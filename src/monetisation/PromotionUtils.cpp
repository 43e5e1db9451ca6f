/*
 * Maps a script's names and a list position to paths in the data folder, and turns a cached icon
 * file into a sprite. GetSprite chains the steps: the path, then LoadPNG, which checks file type,
 * size and content before scaling, then a sprite sharing the result. A null from LoadPNG passes
 * through to the caller. No icon is kept here between calls, so each GetSprite reads and decodes
 * the file again.
 */
#include "monetisation/PromotionUtils.h"

#include <cassert>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/DataFolder.h"
#include "platform/Debug.h"
#include "platform/image/TextureScaler.h"

std::filesystem::path PromotionFiles::SettingsFilePath(const PromotionNames& names) {
  return DataFolder::Path() / std::string(names.descriptorFile);
}

bool PromotionFiles::ConfigFileExists(const PromotionNames& names) { return DataFolder::Exists(names.descriptorFile); }

std::string PromotionFiles::ImageFileName(const PromotionNames& names, int index) {
  assert(index >= 0 && "icon numbers are list positions");
  return std::string(names.iconPrefix) + std::to_string(index) + ".png";
}

std::filesystem::path PromotionFiles::ImagePath(const PromotionNames& names, int index) {
  return DataFolder::Path() / ImageFileName(names, index);
}

std::shared_ptr<Texture2D> PromotionFiles::LoadPNG(const PromotionNames& names, const std::filesystem::path& filePath) {
  std::error_code ec;
  // A missing file gives null with no log line; passing ec keeps a failed lookup from throwing.
  if (!std::filesystem::is_regular_file(filePath, ec)) return nullptr;
  const std::string where = std::string(names.logPrefix) + "cannot use icon '" + filePath.string() + "': ";
  // A cached file is not trusted for its size either.
  const auto size = std::filesystem::file_size(filePath, ec);
  // Tested before the read, so an oversized file never fills memory. ec comes first because size
  // holds no real length after a failed lookup. Exactly 2097152 bytes still passes.
  if (ec || size > kMaxIconFileBytes) {
    Debug::LogError(where + (ec ? ec.message() : "larger than " + std::to_string(kMaxIconFileBytes) + " bytes"));
    return nullptr;
  }
  std::string error;
  std::optional<Texture2D> decoded;
  {
    std::ifstream in(filePath, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    decoded = PngDecoder::Decode(bytes, error, kIconLimits);
  }  // the file's bytes go before the pixels are scaled
  if (!decoded) {
    Debug::LogError(where + error);
    return nullptr;
  }
  // The pixels are moved out, so decoded must not be read after this.
  return std::make_shared<Texture2D>(TextureScaler::FitWithin(std::move(*decoded), kMaxIconSidePixels));
}

std::shared_ptr<const Sprite> PromotionFiles::SpriteFromTex2d(const std::shared_ptr<const Texture2D>& tex) {
  if (!tex) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "promotion icon";
  sprite->texture = tex;  // the same pixels: an icon is held once, however many hold it
  return sprite;
}

std::shared_ptr<const Sprite> PromotionFiles::GetSprite(const PromotionNames& names, int index) {
  return SpriteFromTex2d(LoadPNG(names, ImagePath(names, index)));
}
