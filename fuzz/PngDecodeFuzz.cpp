// Any bytes fed to the PNG decoder, within the icon limits the promotions use and within the
// default ones: it must never crash, and a decoded image stays within the limits with exactly
// width x height x 4 bytes of pixels; a refusal always says why. An icon scaled to the size the
// promotions hold fits it, keeps its proportion to within a pixel and its byte count.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "monetisation/PromotionUtils.h"
#include "platform/image/PngDecoder.h"
#include "platform/image/TextureScaler.h"

namespace {
void CheckScaled(const Texture2D& image) {
  const int most = PromotionFiles::kMaxIconSidePixels;
  const Texture2D icon = TextureScaler::FitWithin(image, most);
  if (icon.width < 1 || icon.height < 1 || icon.width > most || icon.height > most ||
      icon.width > image.width || icon.height > image.height ||
      icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4) {
    __builtin_trap();
  }
  if (image.width <= most && image.height <= most && icon.rgba != image.rgba) __builtin_trap();
  // The longer side is the limit (or the whole image); the shorter keeps the proportion.
  const long long w = image.width, h = image.height, iw = icon.width, ih = icon.height;
  const long long skew = iw * h - ih * w;  // zero for an exact proportion
  if ((skew < 0 ? -skew : skew) > std::max(w, h)) __builtin_trap();
}

void Check(std::span<const std::uint8_t> bytes, const PngLimits& limits, bool icon) {
  std::string error;
  const std::optional<Texture2D> image = PngDecoder::Decode(bytes, error, limits);
  if (!image) {
    if (error.empty()) __builtin_trap();
    return;
  }
  if (image->width <= 0 || image->height <= 0 || static_cast<std::uint32_t>(image->width) > limits.maxWidth ||
      static_cast<std::uint32_t>(image->height) > limits.maxHeight ||
      image->rgba.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4) {
    __builtin_trap();
  }
  if (icon) CheckScaled(*image);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Check(bytes, PromotionFiles::kIconLimits, true);
  Check(bytes, PngLimits{}, false);
  return 0;
}
