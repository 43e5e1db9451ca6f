/*
 * Shrinks by box averaging: the new size is worked out from the longer side, then each new pixel
 * averages its own block of source pixels. Colour is averaged by alpha weight and alpha by plain
 * count, all in integers with rounding to nearest. Images that already fit skip the work.
 */
#include "platform/image/TextureScaler.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

Texture2D TextureScaler::FitWithin(Texture2D source, int maxSidePixels) {
  assert(maxSidePixels >= 1 && "a picture needs room for one pixel");
  const int w = source.width;
  const int h = source.height;
  assert(source.rgba.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  if (w <= maxSidePixels && h <= maxSidePixels) return source;
  const int longest = std::max(w, h);
  // The longer side becomes maxSidePixels; the other keeps the proportion, rounded.
  auto side = [&](int pixels) {
    // 1000 x 500 into 256 gives 256 x 128. Adding half the divisor rounds to nearest. For 5000 x 3
    // into 100 the short side comes to 0, and the clamp lifts it to 1.
    const long long scaled = (static_cast<long long>(pixels) * maxSidePixels + longest / 2) / longest;
    return static_cast<int>(std::clamp<long long>(scaled, 1, pixels));
  };
  Texture2D out;
  out.width = side(w);
  out.height = side(h);
  out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y) {
    // Each source row and column falls into exactly one new pixel: none is counted twice.
    const int y0 = static_cast<int>(static_cast<long long>(y) * h / out.height);
    // One block's end is the next one's start: 5 rows into 2 give rows 0-1 and 2-4. The new side
    // never exceeds the old, so no block is empty and count is never 0.
    const int y1 = static_cast<int>(static_cast<long long>(y + 1) * h / out.height);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = static_cast<int>(static_cast<long long>(x) * w / out.width);
      const int x1 = static_cast<int>(static_cast<long long>(x + 1) * w / out.width);
      // A weighted sum grows by up to 65025 a pixel, so 32 bits could overflow beyond about 66000
      // pixels.
      std::uint64_t weighted[3] = {}, plain[3] = {}, alpha = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const std::uint8_t* p = &source.rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + x0) * 4];
        for (int sx = x0; sx < x1; ++sx, p += 4) {
          for (int c = 0; c < 3; ++c) {
            weighted[c] += static_cast<std::uint64_t>(p[c]) * p[3];
            plain[c] += p[c];
          }
          alpha += p[3];
        }
      }
      const auto count = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
      std::uint8_t* q = &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + x) * 4];
      // An opaque red pixel beside a transparent green one stays pure red, 255 and 0, with alpha
      // 128; a plain average would mix in the green.
      for (int c = 0; c < 3; ++c) {
        // Fully transparent: the plain average, so the colour is still defined.
        q[c] = static_cast<std::uint8_t>(alpha > 0 ? (weighted[c] + alpha / 2) / alpha
                                                   : (plain[c] + count / 2) / count);
      }
      q[3] = static_cast<std::uint8_t>((alpha + count / 2) / count);
    }
  }
  return out;
}
