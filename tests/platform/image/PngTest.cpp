/*
 * Checks PNG encoding and decoding by round trips, by pictures made directly with spng, and by
 * input that must be refused. Pattern supplies pixels that Encode passes through the writer under
 * test, while SpngEncode avoids that writer to produce formats and chunks for the decoder. A
 * refusal has to come with an error text as well as an empty result or false. The last test does
 * the same round trip through a file on disk.
 */
#include <gtest/gtest.h>
#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/image/PngDecoder.h"
#include "platform/image/PngWriter.h"

namespace {

// Each channel depends on x and y in its own way, so swapped channels, rows or columns show up as
// different pixels. Larger images wrap at 8 bits: x = 7 gives a red of 280 - 256 = 24.
Texture2D Pattern(int w, int h) {
  Texture2D t;
  t.width = w;
  t.height = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      t.rgba.push_back(static_cast<std::uint8_t>(x * 40));
      t.rgba.push_back(static_cast<std::uint8_t>(y * 70));
      t.rgba.push_back(static_cast<std::uint8_t>(x * y * 9));
      t.rgba.push_back(static_cast<std::uint8_t>(255 - x - y));
    }
  }
  return t;
}

// A failed encode is reported here but does not stop the caller, which goes on with whatever bytes
// were written.
std::vector<std::uint8_t> Encode(const Texture2D& t) {
  std::vector<std::uint8_t> png;
  std::string error;
  EXPECT_TRUE(PngWriter::Encode(t, png, error)) << error;
  return png;
}

// A PNG made straight with spng, 8 bits a channel, with a tEXt chunk of `textBytes` letters
// before the pixels when `textBytes` is not 0.
std::vector<std::uint8_t> SpngEncode(std::uint32_t width, std::uint32_t height, std::uint8_t colorType,
                                     const std::vector<std::uint8_t>& pixels, std::size_t textBytes = 0) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  // Makes spng collect the output in a buffer of its own, to be fetched once the image is
  // finished.
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = width;
  ihdr.height = height;
  ihdr.bit_depth = 8;
  ihdr.color_type = colorType;
  spng_set_ihdr(ctx, &ihdr);
  // The text entry only points at these letters, so the string is declared outside the block and
  // lives until the encoding is done.
  std::string letters(textBytes, 'a');
  if (textBytes > 0) {
    spng_text text{};
    std::strcpy(text.keyword, "Comment");
    text.type = SPNG_TEXT;
    text.length = letters.size();
    text.text = letters.data();
    EXPECT_EQ(spng_set_text(ctx, &text, 1), 0);
  }
  // SPNG_FMT_PNG means that the pixels are already in the layout named by the header, so a 2 x 2
  // grey image takes 4 bytes and a 4 x 4 RGBA one takes 64. Finalizing writes the closing chunk.
  EXPECT_EQ(spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
  std::size_t size = 0;
  int error = 0;
  auto* buffer = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx, &size, &error));
  // Copied first, because the buffer now belongs to the caller and is freed on the next line.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  spng_ctx_free(ctx);
  return out;
}

// A 2 x 2 PNG of 8-bit grey: the decoder must widen it to RGBA.
std::vector<std::uint8_t> GreyPng() { return SpngEncode(2, 2, SPNG_COLOR_TYPE_GRAYSCALE, {0, 85, 170, 255}); }

// A 4 x 4 RGBA PNG carrying a tEXt chunk of `textBytes` letters.
std::vector<std::uint8_t> PngWithText(std::size_t textBytes) {
  return SpngEncode(4, 4, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, Pattern(4, 4).rgba, textBytes);
}

}  // namespace

TEST(Png, WhatTheWriterEncodesDecodesToTheSamePixels) {
  // Width and height differ, so mixing them up cannot pass.
  const Texture2D original = Pattern(5, 3);
  std::string error;
  std::optional<Texture2D> decoded = PngDecoder::Decode(Encode(original), error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->width, 5);
  EXPECT_EQ(decoded->height, 3);
  EXPECT_EQ(decoded->rgba, original.rgba);
}

TEST(Png, OtherPixelFormatsArriveAsRgba) {
  std::string error;
  std::optional<Texture2D> decoded = PngDecoder::Decode(GreyPng(), error);
  ASSERT_TRUE(decoded) << error;
  // Each grey value is repeated for red, green and blue, and the missing alpha becomes 255: 85
  // turns into 85, 85, 85, 255.
  EXPECT_EQ(decoded->rgba, (std::vector<std::uint8_t>{0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255,
                                                       255, 255, 255}));
}

TEST(Png, BytesThatAreNotAPngWithinTheLimitsDecodeToNothing) {
  const std::vector<std::uint8_t> good = Encode(Pattern(40, 10));
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  std::vector<std::uint8_t> badCrc = good;
  // The closing chunk takes the last 12 bytes and the checksum before it 4 more, so this byte lies
  // 4 before that checksum. XOR with a value other than 0 is certain to change it.
  badCrc[good.size() - 20] ^= 0x5a;  // inside the image data, so its checksum no longer holds
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    PngLimits limits;
  };
  PngLimits narrow;
  // The good image is 40 pixels wide, so only its width breaks this limit.
  narrow.maxWidth = 32;
  // The chunk limits guard what the decoder keeps of the chunks beside the pixels (the pixels
  // themselves are held by the image size limits).
  PngLimits smallChunks;
  smallChunks.maxChunkBytes = 1000;
  smallChunks.maxChunkCacheBytes = 1000;
  PngLimits chunkOverCache;
  // One chunk may be larger than the whole cache. The image used with these limits is a good one,
  // so the refusal must come from the limits themselves.
  chunkOverCache.maxChunkBytes = 2000;
  chunkOverCache.maxChunkCacheBytes = 1000;
  const Case cases[] = {
      {"no bytes", {}, {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}, {}},
      {"signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8), {}},
      {"cut in half", truncated, {}},
      {"damaged data", badCrc, {}},
      {"wider than allowed", good, narrow},
      {"a text chunk larger than allowed", PngWithText(3000), smallChunks},
      {"limits that contradict each other", good, chunkOverCache},
  };
  for (const Case& c : cases) {
    // A new string for each case, so an error left by an earlier one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(PngDecoder::Decode(c.bytes, error, c.limits)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  std::string error;
  // The same picture that the small limits refuse, which shows that the size limit and not the
  // text chunk was the reason.
  EXPECT_TRUE(PngDecoder::Decode(PngWithText(3000), error)) << "the default limits take it: " << error;
}

TEST(Png, TheWriterRefusesImagesWhoseSizeAndPixelsDisagree) {
  Texture2D empty;
  Texture2D shortOfPixels = Pattern(4, 4);
  // Leaves 63 bytes where 4 x 4 pixels need 64.
  shortOfPixels.rgba.pop_back();
  for (const Texture2D* t : {&empty, &shortOfPixels}) {
    std::vector<std::uint8_t> png;
    std::string error;
    EXPECT_FALSE(PngWriter::Encode(*t, png, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(Png, WriteFileLeavesTheWholeImageAndNoTemporaryFile) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("citybus-png-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "shot.png";
  std::string error;
  ASSERT_TRUE(PngWriter::WriteFile(file, Pattern(7, 2), error)) << error;
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being read as the declaration of a function.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<Texture2D> decoded = PngDecoder::Decode(bytes, error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->rgba, Pattern(7, 2).rgba);
  // The picture itself is the one entry; a temporary file left beside it would make two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  EXPECT_FALSE(PngWriter::WriteFile(dir / "missing-folder" / "x.png", Pattern(1, 1), error));
  // The error must name the path, so that a reader can tell which file could not be written.
  EXPECT_NE(error.find("missing-folder"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}
