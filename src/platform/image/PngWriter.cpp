/*
 * Checks that the pixel buffer matches the image's dimensions, encodes it into memory with
 * libspng, and copies the result to the caller's vector. Writing a file builds on that: the whole
 * PNG exists in memory before the disk is touched, then goes to a temporary file that replaces the
 * target by a rename. On failure the error text is set and the target is not renamed over.
 */
#include "platform/image/PngWriter.h"

#include <spng.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

namespace {
struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
// libspng hands over an encoded buffer from malloc, so it must go back through free and not
// delete.
struct BufferFree {
  void operator()(void* p) const { std::free(p); }
};
}  // namespace

bool PngWriter::Encode(const Texture2D& image, std::vector<std::uint8_t>& png, std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = "cannot encode an empty image";
    return false;
  }
  // Widened before multiplying, since the product can pass the range of int: 30000 x 30000 x 4 is
  // 3.6 billion.
  const std::size_t size = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  if (image.rgba.size() != size) {
    error = "image of " + std::to_string(image.width) + " x " + std::to_string(image.height) + " holds " +
            std::to_string(image.rgba.size()) + " bytes, not " + std::to_string(size);
    return false;
  }
  std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) {
    error = "cannot start the PNG encoder";
    return false;
  }
  // Must come before encoding starts, as it gives the encoder its destination.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(image.width);
  header.height = static_cast<std::uint32_t>(image.height);
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int rc = spng_set_ihdr(ctx.get(), &header);
  // SPNG_FMT_PNG says the pixels already have the header's layout, so no conversion happens;
  // FINALIZE also writes the closing chunk.
  if (rc == 0) rc = spng_encode_image(ctx.get(), image.rgba.data(), size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (rc != 0) {
    error = std::string("PNG encoding failed: ") + spng_strerror(rc);
    return false;
  }
  std::size_t length = 0;
  std::unique_ptr<void, BufferFree> buffer(spng_get_png_buffer(ctx.get(), &length, &rc));
  if (!buffer || rc != 0) {
    error = std::string("PNG encoding failed: ") + spng_strerror(rc);
    return false;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(buffer.get());
  png.assign(bytes, bytes + length);
  return true;
}

bool PngWriter::WriteFile(const std::filesystem::path& file, const Texture2D& image, std::string& error) {
  std::vector<std::uint8_t> png;
  if (!Encode(image, png, error)) return false;
  // Kept in the target's own directory, so the rename stays within one file system.
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Pushes buffered bytes out now, so that a full disk shows in the check below.
    out.flush();
    if (!out) {
      error = "cannot write '" + temp.string() + "'";
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    error = "cannot write '" + file.string() + "': " + ec.message();
    // The message is already built, so ec can be reused here.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}
