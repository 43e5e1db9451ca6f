// Shrinks pixels to fit a square, so that large downloaded pictures are held at the size they
// are shown at rather than the size they were sent at.
#pragma once

#include "platform/Sprite.h"

class TextureScaler {
 public:
  // `source` unchanged when both its sides are within `maxSidePixels`; otherwise scaled down,
  // keeping its proportions (each side at least one pixel), by averaging the pixels each new
  // pixel covers, weighted by their alpha so that transparent pixels lend no colour to edges.
  // [Limit: maxSidePixels >= 1; source holds width * height * 4 bytes]
  static Texture2D FitWithin(Texture2D source, int maxSidePixels);
};
