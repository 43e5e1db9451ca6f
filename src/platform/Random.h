// Seedable random numbers for the game (`--seed N` makes a run repeatable).
#pragma once

#include <cstdint>

class Random {
 public:
  static void InitState(std::uint32_t seed);
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // A float in [min, max]; the bounds may come in either order.
  static float Range(float min, float max);
  static float Value();  // [0, 1]
};
