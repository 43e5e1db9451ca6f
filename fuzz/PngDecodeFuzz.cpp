// Any bytes fed to the PNG decoder, within the icon limits the promotions use and within the
// default ones: it must never crash, and a decoded image stays within the limits with exactly
// width x height x 4 bytes of pixels; a refusal always says why.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "monetisation/PromotionUtils.h"
#include "platform/image/PngDecoder.h"

namespace {
void Check(std::span<const std::uint8_t> bytes, const PngLimits& limits) {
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
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Check(bytes, PromotionFiles::kIconLimits);
  Check(bytes, PngLimits{});
  return 0;
}
