// One vertex as the world's programs read it from a buffer: position and normal in floats, the
// colour in four bytes read as 0..1 (attributes 0, 1 and 2 of every world program).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Math.h"

struct PackedVertex {
  float position[3];
  float normal[3];
  std::uint8_t color[4];
};

// A colour channel 0..1 as a byte, rounded; out-of-range values clamp.
inline std::uint8_t ColorByte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

inline PackedVertex Pack(Vector3 p, Vector3 n, Color c) {
  return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)}};
}
