// The part of an image its fill amount shows, as a polygon in the image's own unit square
// (0,0 top left to 1,1 bottom right, so it doubles as texture coordinates). Horizontal fills
// grow from the left edge; radial fills sweep clockwise from twelve o'clock round the centre.
#pragma once

#include <vector>

#include "platform/Image.h"
#include "platform/Math.h"

// Fills `out` with the polygon's corners in order round its edge: a triangle fan from the
// first corner covers it. Nothing when the amount is 0. [amount: 0..1, clamped]
void ImageFillPolygon(ImageFill fill, float amount, std::vector<Vector2>& out);
