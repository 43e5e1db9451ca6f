/*
 * Decodes in stages inside one libspng context: set limits, attach the bytes, read the header,
 * check the output size, and only then allocate and decode. Any failing stage fills the error and
 * returns nothing, and the context is freed on every path out.
 */
#include "platform/image/PngDecoder.h"

#include <spng.h>

#include <memory>

namespace {
struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
}  // namespace

std::optional<Texture2D> PngDecoder::Decode(std::span<const std::uint8_t> bytes, std::string& error,
                                            const PngLimits& limits) {
  std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(0));
  if (!ctx) {
    error = "cannot start the PNG decoder";
    return std::nullopt;
  }
  // Joins the stage that failed with libspng's own text for the code, and returns the empty result
  // so callers can leave in one statement.
  auto fail = [&error](const char* what, int code) -> std::optional<Texture2D> {
    error = std::string(what) + ": " + spng_strerror(code);
    return std::nullopt;
  };
  // The limits go in before any byte is read, so that the header and chunks are already held to
  // them.
  int rc = spng_set_image_limits(ctx.get(), limits.maxWidth, limits.maxHeight);
  if (rc == 0) rc = spng_set_chunk_limits(ctx.get(), limits.maxChunkBytes, limits.maxChunkCacheBytes);
  if (rc != 0) return fail("bad PNG limits", rc);
  if (bytes.empty()) {
    error = "not a PNG: no bytes";
    return std::nullopt;
  }
  rc = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  if (rc != 0) return fail("not a PNG", rc);
  spng_ihdr header{};
  rc = spng_get_ihdr(ctx.get(), &header);
  if (rc != 0) return fail("not a readable PNG", rc);
  std::size_t size = 0;
  rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
  if (rc != 0) return fail("not a readable PNG", rc);
  // spng has already held width and height to the limits; the size must agree with them.
  if (size != static_cast<std::size_t>(header.width) * header.height * 4) {
    error = "not a readable PNG: unexpected decoded size";
    return std::nullopt;
  }
  // Pixels are allocated only now, after the header has passed the checks; a 100 x 50 image takes
  // 20000 bytes.
  Texture2D texture;
  texture.width = static_cast<int>(header.width);
  texture.height = static_cast<int>(header.height);
  texture.rgba.resize(size);
  rc = spng_decode_image(ctx.get(), texture.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  if (rc != 0) return fail("damaged PNG", rc);
  return texture;
}
