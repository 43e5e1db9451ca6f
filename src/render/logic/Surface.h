// How one surface of the world looks to the world's programs: its colour (alpha below 1 is
// see-through), light of its own, and how glossy, metal and glowing it is.
#pragma once

#include "platform/Math.h"

struct Surface {
  Color color;
  Color emission;
  float gloss = 0, metal = 0, glow = 0;  // [0..1] each
};
