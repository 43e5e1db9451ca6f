/*
 * Turns a few city settings into the geometry of a grid city, with streets crossing at nodes one
 * Pitch() apart and a block between each four nodes. ParseSettings checks the JSON, and the
 * constructor keeps the result. The const methods then work out rectangles, building lots, lanes,
 * paths and walkable triangles from those settings on each call, with nothing cached. Node (0, 0)
 * lies at the world origin, so the outer half street reaches into negative coordinates. The
 * rectangles meet edge to edge because the methods share the same half road width, sidewalk width
 * and pitch, so a change to one usually needs the same change in the others.
 */
#include "content/CityLayout.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <deque>
#include <nlohmann/json.hpp>
#include <random>

#include "content/DataCheck.h"

// Takes the settings as they are; the range checks are in ParseSettings.
CityLayout::CityLayout(CitySettings settings) : settings_(std::move(settings)) {}

// Returns nothing and fills `error` at the first problem found. Fields are read in a fixed order
// and the && chain stops at the first bad one, so the message concerns a single field.
std::optional<CitySettings> CityLayout::ParseSettings(std::string_view json, std::string_view fileName,
                                                      std::string& error) {
  DataCheck check(fileName);
  nlohmann::json doc;
  auto fail = [&]() -> std::optional<CitySettings> {
    error = check.Error();
    return std::nullopt;
  };
  CitySettings s;
  // Read as an int, since check.Int writes to one, and made unsigned only once it is known not to
  // be negative.
  int seed = 0;
  const bool ok = check.Parse(json, doc,
                              {"columns", "rows", "blockSize", "laneWidth", "sidewalkWidth", "buildingHeightMin",
                               "buildingHeightMax", "seed", "parks"}) &&
                  check.Int(doc, "columns", 2, 16, s.columns) && check.Int(doc, "rows", 2, 16, s.rows) &&
                  check.Float(doc, "blockSize", 20, 200, s.blockSize) &&
                  check.Float(doc, "laneWidth", 3, 8, s.laneWidth) &&
                  check.Float(doc, "sidewalkWidth", 1.5f, 8, s.sidewalkWidth) &&
                  check.Float(doc, "buildingHeightMin", 3, 200, s.buildingHeightMin) &&
                  check.Float(doc, "buildingHeightMax", 3, 200, s.buildingHeightMax) &&
                  check.Int(doc, "seed", 0, 1 << 30, seed);
  if (!ok) return fail();
  s.seed = static_cast<unsigned>(seed);
  // Each height passed its own range check, but only the pair shows whether they are in order. The
  // uniform distribution in Buildings() requires min <= max.
  if (s.buildingHeightMin > s.buildingHeightMax) {
    check.Fail("buildingHeightMin", "must not be above buildingHeightMax");
    return fail();
  }
  if (!doc.contains("parks")) return s;  // a city without parks is all buildings
  const nlohmann::json* parks = check.List(doc, "parks", "[column, row] blocks");
  if (!parks) return fail();
  for (size_t k = 0; k < parks->size(); ++k) {
    const auto& p = (*parks)[k];
    const std::string field = DataCheck::Item("parks", k);
    if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number_integer()) {
      check.Fail(field, "must be a pair of whole numbers [column, row]");
      return fail();
    }
    int bx = p[0].get<int>(), bz = p[1].get<int>();
    // There is one block fewer than streets each way: 4 columns give blocks 0 to 2, so column 3 is
    // refused here.
    if (bx < 0 || bz < 0 || bx >= s.columns - 1 || bz >= s.rows - 1) {
      check.Fail(field, "names a block outside the city");
      return fail();
    }
    // A block listed twice is kept twice, which does no harm because IsPark only asks whether one
    // entry matches.
    s.parks.push_back({bx, bz});
  }
  return s;
}

Vector3 CityLayout::NodePosition(GridNode n) const {
  return {static_cast<float>(n.i) * Pitch(), 0, static_cast<float>(n.j) * Pitch()};
}

bool CityLayout::IsNode(GridNode n) const {
  return n.i >= 0 && n.j >= 0 && n.i < settings_.columns && n.j < settings_.rows;
}

bool CityLayout::IsPark(int bx, int bz) const {
  return std::any_of(settings_.parks.begin(), settings_.parks.end(),
                     [&](const std::array<int, 2>& p) { return p[0] == bx && p[1] == bz; });
}

// Runs to the outer edge of the outermost sidewalks: half a street beyond the centre lines of the
// first and last streets.
Rect2 CityLayout::Bounds() const {
  float half = StreetWidth() * 0.5f;
  return {-half, -half, static_cast<float>(settings_.columns - 1) * Pitch() + half,
          static_cast<float>(settings_.rows - 1) * Pitch() + half};
}

Vector3 CityLayout::Heading(GridNode a, GridNode b) {
  return Vector3(static_cast<float>(b.i - a.i), 0, static_cast<float>(b.j - a.j)).Normalized();
}

// Traffic keeps to the right: the point lies half a lane to the right of the centre line as seen
// going from a to b, so swapping a and b gives the oncoming lane. `t` runs from 0 at a to 1 at b,
// and a positive `side` moves further right, towards the curb.
Vector3 CityLayout::LanePoint(GridNode a, GridNode b, float t, float side) const {
  Vector3 h = Heading(a, b);
  Vector3 p = Vector3::Lerp(NodePosition(a), NodePosition(b), t);
  return p + RightOf(h) * (settings_.laneWidth * 0.5f + side);
}

// Floods the grid breadth first from the goal, so `dist` holds the steps left from each node, then
// walks down from `from`, one less each step. Among equally short ways it prefers to go straight
// on. From (0, 0) to (2, 1) without `cameFrom` it gives (0, 0), (1, 0), (2, 0), (2, 1), with one
// turn. If from equals to, the path is that single node.
std::vector<GridNode> CityLayout::ShortestPath(GridNode from, GridNode to, std::optional<GridNode> cameFrom) const {
  assert(IsNode(from) && IsNode(to));
  const int w = settings_.columns, h = settings_.rows;
  std::vector<int> dist(static_cast<size_t>(w * h), -1);
  auto at = [&](GridNode n) -> int& { return dist[static_cast<size_t>(n.j * w + n.i)]; };
  const GridNode steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  std::deque<GridNode> queue{to};
  at(to) = 0;
  while (!queue.empty()) {
    GridNode n = queue.front();
    queue.pop_front();
    for (GridNode s : steps) {
      GridNode m{n.i + s.i, n.j + s.j};
      if (IsNode(m) && at(m) < 0) {
        at(m) = at(n) + 1;
        queue.push_back(m);
      }
    }
  }
  std::vector<GridNode> path{from};
  // Without `cameFrom`, prev equals cur, so there is no straight direction and the first step
  // follows the order of `steps`. With it, turning back is still possible when that is the only
  // shorter way.
  GridNode prev = cameFrom.value_or(from);
  GridNode cur = from;
  while (!(cur == to)) {
    GridNode straight{cur.i + (cur.i - prev.i), cur.j + (cur.j - prev.j)};
    GridNode next = cur;
    bool found = false;
    if (!(straight == cur) && IsNode(straight) && at(straight) == at(cur) - 1) {
      next = straight;
      found = true;
    }
    for (GridNode s : steps) {
      if (found) break;
      GridNode m{cur.i + s.i, cur.j + s.j};
      if (IsNode(m) && at(m) == at(cur) - 1) {
        next = m;
        found = true;
      }
    }
    // The grid is connected, so a node other than the goal has a neighbour one step nearer.
    assert(found);
    prev = cur;
    cur = next;
    path.push_back(cur);
  }
  return path;
}

// Splits a block into 3 by 3 cells and puts a building in each but the middle one, eight per
// block. Sizes come from one generator in loop order, so the same seed repeats the city, while a
// new park or a reordered draw changes the buildings of the blocks after it.
std::vector<BuildingLot> CityLayout::Buildings() const {
  std::vector<BuildingLot> lots;
  std::mt19937 rng(settings_.seed);
  std::uniform_real_distribution<float> height(settings_.buildingHeightMin, settings_.buildingHeightMax);
  std::uniform_real_distribution<float> shrink(0.75f, 0.95f);
  const float half = RoadWidth() * 0.5f + settings_.sidewalkWidth;
  const float cell = settings_.blockSize / 3.0f;
  for (int bx = 0; bx + 1 < settings_.columns; ++bx) {
    for (int bz = 0; bz + 1 < settings_.rows; ++bz) {
      if (IsPark(bx, bz)) continue;
      float x0 = static_cast<float>(bx) * Pitch() + half;
      float z0 = static_cast<float>(bz) * Pitch() + half;
      for (int cx = 0; cx < 3; ++cx) {
        for (int cz = 0; cz < 3; ++cz) {
          if (cx == 1 && cz == 1) continue;  // the courtyard
          // The shift on the px and pz lines is half the unused width, so the outer wall lands on
          // the cell's edge. With a cell of 20 and fx of 16, the first column's centre is x0 + 10
          // - 2, and the building spans x0 to x0 + 16.
          float fx = cell * shrink(rng), fz = cell * shrink(rng);
          // Buildings stand at the outer edge of their cell, along the sidewalk.
          float px = x0 + cell * (static_cast<float>(cx) + 0.5f) + (cx == 0 ? -1 : cx == 2 ? 1 : 0) * (cell - fx) * 0.5f;
          float pz = z0 + cell * (static_cast<float>(cz) + 0.5f) + (cz == 0 ? -1 : cz == 2 ? 1 : 0) * (cell - fz) * 0.5f;
          lots.push_back({{px, 0, pz}, {fx, height(rng), fz}, {bx, bz}});
        }
      }
    }
  }
  return lots;
}

// Gives one leg per direction of each street piece, so neighbouring nodes yield two.
std::vector<RouteLeg> CityLayout::Lanes(float clearM) const {
  std::vector<RouteLeg> lanes;
  // The share of the pitch to cut at each end, to stay `clearM` outside the junction. With a half
  // road of 4, clearM 2 and a pitch of 60, t is 0.1 and the lane runs from 10% to 90%. The clamp
  // at 0.5 shrinks a lane to a point rather than reversing it.
  const float t = std::clamp((RoadWidth() * 0.5f + clearM) / Pitch(), 0.0f, 0.5f);
  const GridNode steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int j = 0; j < settings_.rows; ++j) {
    for (int i = 0; i < settings_.columns; ++i) {
      for (const GridNode& s : steps) {
        const GridNode a{i, j}, b{i + s.i, j + s.j};
        if (!IsNode(b)) continue;
        lanes.push_back({LanePoint(a, b, t), LanePoint(a, b, 1.0f - t)});
      }
    }
  }
  return lanes;
}

std::vector<Rect2> CityLayout::EdgeBarriers(float thicknessM) const {
  const Rect2 b = Bounds();
  const float w = thicknessM;
  return {{b.minX - w, b.minZ - w, b.maxX + w, b.minZ},   // south, with the corners
          {b.minX - w, b.maxZ, b.maxX + w, b.maxZ + w},   // north, with the corners
          {b.minX - w, b.minZ, b.minX, b.maxZ},           // west
          {b.maxX, b.minZ, b.maxX + w, b.maxZ}};          // east
}

std::vector<BuildingLot> CityLayout::OutskirtLots(float gapM, float depthM) const {
  std::vector<BuildingLot> lots;
  // A generator of its own, so changes to the draws in Buildings() leave the outskirts as they
  // are. The unsigned product may wrap, which is well defined.
  std::mt19937 rng(settings_.seed * 31u + 5u);
  std::uniform_real_distribution<float> width(9.0f, 16.0f);
  std::uniform_real_distribution<float> deep(8.0f, 14.0f);
  std::uniform_real_distribution<float> height(5.0f, 14.0f);
  std::uniform_real_distribution<float> spacing(3.0f, 8.0f);
  const Rect2 b = Bounds();
  // Along each side, houses in a row facing the city, set back `gapM` from the barrier.
  struct Side {
    Vector3 start;  // the row's first corner on the barrier's side
    Vector3 along;  // unit direction of the row
    Vector3 out;    // unit direction away from the city
    float length;
  };
  // The first two rows are longer by gap and depth at both ends and fill the corners. The other
  // two stop at the line where those rows' fronts begin, so houses of different rows don't
  // overlap.
  const Side sides[] = {
      {{b.minX - gapM - depthM, 0, b.minZ - gapM}, {1, 0, 0}, {0, 0, -1}, b.maxX - b.minX + 2 * (gapM + depthM)},
      {{b.minX - gapM - depthM, 0, b.maxZ + gapM}, {1, 0, 0}, {0, 0, 1}, b.maxX - b.minX + 2 * (gapM + depthM)},
      {{b.minX - gapM, 0, b.minZ - gapM}, {0, 0, 1}, {-1, 0, 0}, b.maxZ - b.minZ + 2 * gapM},
      {{b.maxX + gapM, 0, b.minZ - gapM}, {0, 0, 1}, {1, 0, 0}, b.maxZ - b.minZ + 2 * gapM},
  };
  for (int side = 0; side < 4; ++side) {
    const Side& s = sides[side];
    float at = spacing(rng);
    while (true) {
      const float w = width(rng), d = std::min(deep(rng), depthM);
      // Ends the row at the first house that doesn't fit. Since `at` grows by at least 12 per
      // house, the loop terminates.
      if (at + w > s.length) break;
      const Vector3 centre = s.start + s.along * (at + w * 0.5f) + s.out * (d * 0.5f);
      const bool alongX = s.along.x != 0;
      // The -1 marks a lot that belongs to no city block; the side's number follows it.
      lots.push_back({centre, {alongX ? w : d, height(rng), alongX ? d : w}, {-1, side}});
      at += w + spacing(rng);
    }
  }
  return lots;
}

// Each node adds its junction square and only the pieces towards +x and +z, so no street is laid
// twice. A 2 by 2 city gives 4 squares and 4 pieces. Keeping junctions apart also lets the builder
// leave them without centre dashes.
std::vector<Rect2> CityLayout::RoadRects() const {
  std::vector<Rect2> rects;
  const float r = RoadWidth() * 0.5f, p = Pitch();
  for (int i = 0; i < settings_.columns; ++i) {
    for (int j = 0; j < settings_.rows; ++j) {
      float x = static_cast<float>(i) * p, z = static_cast<float>(j) * p;
      rects.push_back({x - r, z - r, x + r, z + r});
      if (i + 1 < settings_.columns) rects.push_back({x + r, z - r, x + p - r, z + r});
      if (j + 1 < settings_.rows) rects.push_back({x - r, z + r, x + r, z + p - r});
    }
  }
  return rects;
}

std::vector<Rect2> CityLayout::SidewalkRects() const {
  std::vector<Rect2> rects;
  const float r = RoadWidth() * 0.5f, s = settings_.sidewalkWidth, p = Pitch();
  // The ring of each block, as four strips (the long ones own the corners).
  for (int bx = 0; bx + 1 < settings_.columns; ++bx) {
    for (int bz = 0; bz + 1 < settings_.rows; ++bz) {
      float x0 = static_cast<float>(bx) * p + r, x1 = static_cast<float>(bx + 1) * p - r;
      float z0 = static_cast<float>(bz) * p + r, z1 = static_cast<float>(bz + 1) * p - r;
      rects.push_back({x0, z0, x1, z0 + s});
      rects.push_back({x0, z1 - s, x1, z1});
      rects.push_back({x0, z0 + s, x0 + s, z1 - s});
      rects.push_back({x1 - s, z0 + s, x1, z1 - s});
    }
  }
  // The outer edge of the city.
  Rect2 b = Bounds();
  rects.push_back({b.minX, b.minZ, b.maxX, b.minZ + s});              // south
  rects.push_back({b.minX, b.maxZ - s, b.maxX, b.maxZ});              // north
  rects.push_back({b.minX, b.minZ + s, b.minX + s, b.maxZ - s});      // west
  rects.push_back({b.maxX - s, b.minZ + s, b.maxX, b.maxZ - s});      // east
  return rects;
}

// Strips 3 m deep across each arm, starting at the junction square's edge. Nodes on the city's
// edge have no arm outwards, so a corner gets two crossings and an inner node four.
std::vector<Rect2> CityLayout::CrossingRects() const {
  std::vector<Rect2> rects;
  const float r = RoadWidth() * 0.5f, p = Pitch(), w = 3.0f;
  for (int i = 0; i < settings_.columns; ++i) {
    for (int j = 0; j < settings_.rows; ++j) {
      float x = static_cast<float>(i) * p, z = static_cast<float>(j) * p;
      if (i + 1 < settings_.columns) rects.push_back({x + r, z - r, x + r + w, z + r});
      if (i > 0) rects.push_back({x - r - w, z - r, x - r, z + r});
      if (j + 1 < settings_.rows) rects.push_back({x - r, z + r, x + r, z + r + w});
      if (j > 0) rects.push_back({x - r, z - r - w, x + r, z - r});
    }
  }
  return rects;
}

bool CityLayout::OnRoad(float x, float z) const {
  const float r = RoadWidth() * 0.5f, p = Pitch();
  const float s = settings_.sidewalkWidth;
  Rect2 b = Bounds();
  // Must come first: nearLine rounds to the nearest multiple of the pitch, even one beyond the
  // grid, and looks at one axis only.
  if (x < b.minX + s || z < b.minZ + s || x > b.maxX - s || z > b.maxZ - s) return false;
  auto nearLine = [&](float v) {
    float k = std::round(v / p);
    return std::fabs(v - k * p) <= r;
  };
  return nearLine(x) || nearLine(z);
}

// Returns nine floats per triangle with no shared vertices, as the builder reads them back in
// threes.
std::vector<float> CityLayout::WalkableTriangles() const {
  std::vector<float> tris;
  auto add = [&tris](const Rect2& q, float y) {
    // Both triangles wind the same way, with their normals up; keep the order if the corners are
    // changed.
    const float v[6][3] = {{q.minX, y, q.minZ}, {q.minX, y, q.maxZ}, {q.maxX, y, q.maxZ},
                           {q.minX, y, q.minZ}, {q.maxX, y, q.maxZ}, {q.maxX, y, q.minZ}};
    for (const auto& p : v) tris.insert(tris.end(), {p[0], p[1], p[2]});
  };
  // Must equal the builder's kCurbHeight, the top of the sidewalk colliders. Crossings lie at road
  // level, so the navigation mesh has to bridge this step.
  for (const Rect2& q : SidewalkRects()) add(q, 0.15f);
  for (const Rect2& q : CrossingRects()) add(q, 0.0f);
  const float r = RoadWidth() * 0.5f, s = settings_.sidewalkWidth, p = Pitch();
  for (int bx = 0; bx + 1 < settings_.columns; ++bx) {
    for (int bz = 0; bz + 1 < settings_.rows; ++bz) {
      if (!IsPark(bx, bz)) continue;
      // Starts at the inner edge of the sidewalk ring, so the lawn joins it without overlapping.
      float x0 = static_cast<float>(bx) * p + r + s, x1 = static_cast<float>(bx + 1) * p - r - s;
      float z0 = static_cast<float>(bz) * p + r + s, z1 = static_cast<float>(bz + 1) * p - r - s;
      add({x0, z0, x1, z1}, 0.15f);
    }
  }
  return tris;
}
