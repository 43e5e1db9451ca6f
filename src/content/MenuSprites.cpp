/*
 * Draws small square pictures from formulas. Paint walks the pixels of a texture and asks two
 * functions about points in it: whether a point is covered and, if so, in which colour. Polygon,
 * ToSegment2 and InSymbol answer the shape questions, and Make wraps the finished texture in a
 * named sprite. The two stars are kept in function-local statics, while badges, discs and rings go
 * through Cached under a key of name, colour and a number for the kind of picture.
 */
#include "content/MenuSprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace MenuSprites {

namespace {

struct Point {
  float x, y;
};

// Coverage of each pixel by `inside` (coordinates -1..1, y up), 4 x 4 samples a pixel for soft
// edges; `shade` gives the colour of a covered sample. Templates, so the shapes inline.
template <class Inside, class Shade>
std::shared_ptr<const Texture2D> Paint(int size, const Inside& inside, const Shade& shade) {
  auto tex = std::make_shared<Texture2D>();
  tex->width = size;
  tex->height = size;
  tex->rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
  constexpr int kSamples = 4;
  // Shapes are laid out in a square from -1 to 1 whatever the texture size. At 128 pixels a step
  // is 1/64, so column 0 starts at x = -1 and column 128 would be x = 1; row 0 is the top, y = 1.
  const float step = 2.0f / static_cast<float>(size);
  auto at = [&](float col, float row) { return Point{col * step - 1.0f, 1.0f - row * step}; };
  for (int row = 0; row < size; ++row) {
    for (int col = 0; col < size; ++col) {
      const auto fc = static_cast<float>(col);
      const auto fr = static_cast<float>(row);
      float r = 0, g = 0, b = 0, a = 0;
      // Most pixels lie wholly inside one colour or wholly outside: the four corners and the
      // centre agree, and only the pixels on an edge need every sample.
      const Point probes[] = {at(fc + 0.5f, fr + 0.5f), at(fc, fr), at(fc + 1, fr), at(fc, fr + 1), at(fc + 1, fr + 1)};
      const bool in0 = inside(probes[0]);
      const Color c0 = in0 ? shade(probes[0]) : Color::Clear();
      bool uniform = true;
      for (int k = 1; k < 5 && uniform; ++k) {
        const bool ink = inside(probes[k]);
        // Probes match when they agree on being covered and, if covered, on the colour. The first
        // mismatch ends the loop and sends the pixel to full sampling.
        uniform = ink == in0 && (!ink || shade(probes[k]) == c0);
      }
      if (uniform) {
        if (in0) {
          // Counts the one colour as if all 16 samples had returned it, so the averaging below
          // serves both branches.
          r = c0.r * c0.a * kSamples * kSamples;
          g = c0.g * c0.a * kSamples * kSamples;
          b = c0.b * c0.a * kSamples * kSamples;
          a = c0.a * kSamples * kSamples;
        }
      } else {
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            // Samples sit in the middle of their cells, at 0.125, 0.375, 0.625 and 0.875 of the
            // pixel each way.
            const Point p = at(fc + (static_cast<float>(sx) + 0.5f) / kSamples, fr + (static_cast<float>(sy) + 0.5f) / kSamples);
            if (!inside(p)) continue;
            const Color c = shade(p);
            // Colour is weighted by alpha, so a faint sample tints the pixel less than a solid
            // one. This matters where the empty star's opaque outline meets its 0.55 alpha inside.
            r += c.r * c.a;
            g += c.g * c.a;
            b += c.b * c.a;
            a += c.a;
          }
        }
      }
      const float n = kSamples * kSamples;
      const size_t px = (static_cast<size_t>(row) * static_cast<size_t>(size) + static_cast<size_t>(col)) * 4;
      auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
      // Straight (not premultiplied) alpha, as the front end blends it.
      tex->rgba[px + 0] = byte(a > 0 ? r / a : 0);
      tex->rgba[px + 1] = byte(a > 0 ? g / a : 0);
      tex->rgba[px + 2] = byte(a > 0 ? b / a : 0);
      // Alpha is averaged over all 16 samples, colour only over the covered ones. With 8 samples
      // of an opaque colour, a is 8: the colour stays as it was and alpha is 0.5, stored as 128.
      tex->rgba[px + 3] = byte(a / n);
    }
  }
  return tex;
}

std::shared_ptr<const Sprite> Make(std::string name, std::shared_ptr<const Texture2D> tex) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  sprite->texture = std::move(tex);
  return sprite;
}

// A closed polygon ready for even-odd tests: each edge keeps its slope, so a test divides nothing.
template <size_t N>
struct Polygon {
  struct Edge {
    float x0, y0, y1, run;  // run: x change per unit of y
  };
  std::array<Edge, N> edges{};
  explicit Polygon(const std::array<Point, N>& v) {
    // j trails i by one and starts at the last vertex, which closes the outline.
    for (size_t i = 0, j = N - 1; i < N; j = i++) {
      const float dy = v[j].y - v[i].y;
      // A level edge gets a run of 0 only to avoid dividing by zero; Contains never uses it,
      // because both its ends lie on the same side of any height.
      edges[i] = {v[i].x, v[i].y, v[j].y, dy != 0 ? (v[j].x - v[i].x) / dy : 0.0f};
    }
  }
  bool Contains(Point p) const {
    bool in = false;
    for (const Edge& e : edges) {
      // Counts the edges crossed by a ray going right from the point; an odd count means inside.
      // An end exactly at the point's height counts as not above it, so a vertex shared by two
      // edges is not counted twice as the ray passes through.
      if ((e.y0 > p.y) != (e.y1 > p.y) && p.x < e.x0 + e.run * (p.y - e.y0)) in = !in;
    }
    return in;
  }
};

std::array<Point, 10> StarPoints(float outer, float inner) {
  std::array<Point, 10> v{};
  for (int i = 0; i < 10; ++i) {
    const float radius = i % 2 == 0 ? outer : inner;
    // Starts straight up and turns 36 degrees a step, tips on even steps and notches on odd ones.
    // Lowering everything by 0.04 brings the star nearer the middle: with an outer radius of 0.95
    // it reaches from about -0.81 to 0.91.
    const float angle = Mathf::Pi / 2 + static_cast<float>(i) * Mathf::Pi / 5;
    v[static_cast<size_t>(i)] = {radius * std::cos(angle), radius * std::sin(angle) - 0.04f};
  }
  return v;
}

// Squared distance from `p` to the segment a-b (squares spare a square root a sample).
float ToSegment2(Point p, Point a, Point b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  // The nearest point is held between the two ends, which gives strokes round caps. The ends must
  // differ, or this divides zero by zero.
  const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  const float ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return ex * ex + ey * ey;
}

// Pictures are drawn once per process: building a scene again costs nothing.
using Key = std::tuple<std::string, float, float, float, float, int>;
std::shared_ptr<const Sprite> Cached(const Key& key, const std::function<std::shared_ptr<const Sprite>()>& draw) {
  static std::map<Key, std::shared_ptr<const Sprite>> cache;
  auto it = cache.find(key);
  // The picture is drawn only when the key is new. The map keeps its own reference, so a sprite
  // outlives the scenes that use it.
  if (it == cache.end()) it = cache.emplace(key, draw()).first;
  return it->second;
}

float Radius2(Point p) { return p.x * p.x + p.y * p.y; }
constexpr float Sq(float v) { return v * v; }

// Tells whether a point belongs to the white symbol of a badge, in the same -1 to 1 coordinates as
// Paint.
bool InSymbol(Point p, Badge symbol) {
  switch (symbol) {
    case Badge::Check:
      // Two strokes that meet at the low corner, each reaching 0.1 to either side of its line.
      return ToSegment2(p, {-0.42f, 0.02f}, {-0.12f, -0.3f}) < Sq(0.1f) ||
             ToSegment2(p, {-0.12f, -0.3f}, {0.44f, 0.34f}) < Sq(0.1f);
    case Badge::Play: {
      // Built once, since this runs for every probe and sample. The corners average to about x =
      // 0, so the arrow's weight sits in the middle of the badge.
      static const Polygon<3> kTriangle(std::array<Point, 3>{{{-0.22f, 0.4f}, {-0.22f, -0.4f}, {0.42f, 0.0f}}});
      return kTriangle.Contains(p);
    }
    case Badge::Lock: {
      const bool body = p.x > -0.34f && p.x < 0.34f && p.y > -0.42f && p.y < 0.06f;
      const Point c{0.0f, 0.06f};
      const float d2 = Radius2({p.x - c.x, p.y - c.y});
      // The upper half of a ring centred on the body's top edge, reaching up to y = 0.32.
      const bool shackle = p.y >= 0.06f && d2 > Sq(0.14f) && d2 < Sq(0.26f);
      // A round hole centred at y = -0.14. It is not part of the symbol, so the badge's colour
      // shows through.
      const bool keyhole = Radius2({p.x, p.y + 0.14f}) < Sq(0.07f);
      return (body && !keyhole) || shackle;
    }
  }
  return false;
}

}  // namespace

std::shared_ptr<const Sprite> Star(bool filled) {
  // Each drawn on its first use only, so a scene can draw them in separate load slices.
  if (filled) {
    static const std::shared_ptr<const Sprite> kFilled = [] {
      const Polygon<10> outer(StarPoints(0.95f, 0.42f));
      return Make("StarFilled", Paint(
                                    StarPixels, [&](Point p) { return outer.Contains(p); },
                                    [](Point) { return Color{1.0f, 0.78f, 0.18f, 1.0f}; }));
    }();
    return kFilled;
  }
  static const std::shared_ptr<const Sprite> kEmpty = [] {
    const Polygon<10> outer(StarPoints(0.95f, 0.42f));
    const Polygon<10> inner(StarPoints(0.74f, 0.31f));
    return Make("StarEmpty", Paint(
                                 StarPixels, [&](Point p) { return outer.Contains(p); },
                                 [&](Point p) {
                                   // The smaller star is tested inside the larger one; what lies
                                   // between the two becomes the outline.
                                   return inner.Contains(p) ? Color{0.2f, 0.22f, 0.28f, 0.55f}
                                                                         : Color{0.72f, 0.74f, 0.8f, 1.0f};
                                 }));
  }();
  return kEmpty;
}

std::shared_ptr<const Sprite> MissionBadge(const std::string& name, Color color, Badge symbol) {
  // The symbol's enum value, 0 to 2, completes the key. Ring and Disc use -1 and -2, so a new
  // Badge value must not be negative.
  return Cached({name, color.r, color.g, color.b, color.a, static_cast<int>(symbol)}, [&] {
    const Color rim{color.r * 0.7f, color.g * 0.7f, color.b * 0.7f, color.a};
    return Make(name, Paint(
                          BadgePixels, [](Point p) { return Radius2(p) <= Sq(0.96f); },
                          [&](Point p) {
                            // The symbol is tested first and lies over the disc; the darker rim
                            // takes the band from 0.84 to the edge at 0.96.
                            if (InSymbol(p, symbol)) return Color::White();
                            return Radius2(p) > Sq(0.84f) ? rim : color;
                          }));
  });
}

std::shared_ptr<const Sprite> Disc(const std::string& name, Color color) {
  return Cached({name, color.r, color.g, color.b, color.a, -2}, [&] {
    // The radius stops short of 1 to leave a little over one transparent pixel at the border, so
    // the soft edge is not cut off.
    return Make(name, Paint(
                          BadgePixels, [](Point p) { return Radius2(p) <= Sq(0.98f); }, [&](Point) { return color; }));
  });
}

std::shared_ptr<const Sprite> Ring(const std::string& name, Color color) {
  return Cached({name, color.r, color.g, color.b, color.a, -1}, [&] {
    // The band from 0.82 to 0.98 is about 10 of the texture's 128 pixels wide.
    return Make(name, Paint(
                          BadgePixels, [](Point p) { return Radius2(p) <= Sq(0.98f) && Radius2(p) >= Sq(0.82f); },
                          [&](Point) { return color; }));
  });
}

}  // namespace MenuSprites
