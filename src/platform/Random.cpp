/*
 * Draws all its numbers from one process-wide Mersenne Twister, so a run repeats only with the
 * same seed and the same order of calls.
 */
#include "platform/Random.h"

#include <random>
#include <utility>

namespace {
std::mt19937& Generator() {
  static std::mt19937 generator(12345u);
  return generator;
}
}  // namespace

void Random::InitState(std::uint32_t seed) { Generator().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range returns before drawing, so the sequence does not advance.
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the minus 1: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<long long> d(minInclusive, static_cast<long long>(maxExclusive) - 1);
  return static_cast<int>(d(Generator()));
}

float Random::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  if (max == min) return min;
  std::uniform_real_distribution<double> d(min, max);
  float v = static_cast<float>(d(Generator()));
  return v > max ? max : v;
}

float Random::Value() { return Range(0.0f, 1.0f); }
