/*
 * Dresses figures by drawing each colour from a fixed table with a small seeded generator. The
 * constructor takes its seed from a file-wide counter, so looks depend on the order in which
 * figures are constructed; calling Dress later replaces them.
 */
#include "platform/rendering/FigureRenderer.h"

#include <algorithm>

namespace {

std::uint32_t gNextSeed = 0;

constexpr Color kSkins[] = {{0.96f, 0.80f, 0.67f, 1}, {0.87f, 0.67f, 0.50f, 1}, {0.67f, 0.47f, 0.33f, 1},
                            {0.45f, 0.30f, 0.21f, 1}, {0.93f, 0.74f, 0.60f, 1}};
constexpr Color kHair[] = {{0.12f, 0.09f, 0.07f, 1}, {0.35f, 0.22f, 0.12f, 1}, {0.78f, 0.62f, 0.35f, 1},
                           {0.55f, 0.55f, 0.57f, 1}, {0.45f, 0.15f, 0.08f, 1}};
constexpr Color kShirts[] = {{0.85f, 0.22f, 0.24f, 1}, {0.20f, 0.45f, 0.80f, 1}, {0.95f, 0.75f, 0.15f, 1},
                             {0.25f, 0.62f, 0.38f, 1}, {0.92f, 0.92f, 0.90f, 1}, {0.55f, 0.30f, 0.65f, 1},
                             {0.95f, 0.50f, 0.20f, 1}, {0.15f, 0.17f, 0.22f, 1}};
constexpr Color kTrousers[] = {{0.18f, 0.22f, 0.38f, 1}, {0.16f, 0.16f, 0.18f, 1}, {0.45f, 0.38f, 0.28f, 1},
                               {0.32f, 0.34f, 0.38f, 1}, {0.55f, 0.50f, 0.42f, 1}};
constexpr Color kShoes[] = {{0.08f, 0.08f, 0.09f, 1}, {0.35f, 0.22f, 0.13f, 1}, {0.9f, 0.9f, 0.9f, 1}};

template <size_t N>
Color Pick(const Color (&table)[N], std::uint32_t& state) {
  // One step of a small multiplicative hash per pick: neighbouring seeds dress differently.
  state = state * 2654435761u + 0x9E3779B9u;
  // Uses the upper 16 bits, as the low bits of such a product vary least. Seed 0 gives state
  // 0x9E3779B9, so 40503 % 5 picks skin 3.
  return table[(state >> 16) % N];
}

}  // namespace

FigureRenderer::FigureRenderer() { Dress(gNextSeed++); }

void FigureRenderer::Dress(std::uint32_t seed) {
  std::uint32_t state = seed;
  // The picks share one state, so reordering them or adding one in between changes the later
  // colours for the same seed.
  skin = Pick(kSkins, state);
  hair = Pick(kHair, state);
  shirt = Pick(kShirts, state);
  trousers = Pick(kTrousers, state);
  shoes = Pick(kShoes, state);
}

