// PNG to pixels through libspng, within limits on the image size and on the chunks it reads,
// so downloaded or saved bytes cannot make the game allocate without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/Sprite.h"

struct PngLimits {
  std::uint32_t maxWidth = 4096;              // pixels [Limit: 1 .. 2^31 - 1]
  std::uint32_t maxHeight = 4096;             // pixels [Limit: 1 .. 2^31 - 1]
  // The chunks beside the pixels (text, profiles and the like) that the decoder reads and
  // keeps; the pixel data itself is held by the width and height.
  std::size_t maxChunkBytes = 4u << 20;        // any one such chunk [Limit: <= maxChunkCacheBytes]
  std::size_t maxChunkCacheBytes = 16u << 20;  // all of them together
};

class PngDecoder {
 public:
  // 8-bit RGBA pixels, top row first, whatever the PNG's own format (palette, grey, 16 bits;
  // tRNS transparency applied). nullopt with `error` set (one line, no prefix) for bytes that are
  // not a PNG, are damaged or truncated, or describe an image beyond `limits`.
  static std::optional<Texture2D> Decode(std::span<const std::uint8_t> bytes, std::string& error,
                                         const PngLimits& limits = {});
};
