// Pixels the UI can show: a texture (RGBA, 8 bits a channel) and a sprite that names it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Texture2D {
  int width = 0;   // pixels
  int height = 0;  // pixels
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, top row first
};

struct Sprite {
  std::string name;
  std::shared_ptr<const Texture2D> texture;  // may be null for a plain coloured shape
};
