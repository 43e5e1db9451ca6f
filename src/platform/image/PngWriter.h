// Pixels to PNG through libspng: screenshots and test images.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Sprite.h"

class PngWriter {
 public:
  // Encodes 8-bit RGBA pixels (top row first) as a PNG. False with `error` set when the image
  // is empty or its pixel count does not match its width and height.
  static bool Encode(const Texture2D& image, std::vector<std::uint8_t>& png, std::string& error);
  // Encodes and writes `file` through a temporary file renamed into place, so a crash never
  // leaves half an image. False with `error` naming the file on failure.
  static bool WriteFile(const std::filesystem::path& file, const Texture2D& image, std::string& error);
};
