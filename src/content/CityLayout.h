// The mission city as plain geometry, made from the designer values of city.json: a grid of
// streets (two lanes, right-hand traffic) with sidewalks, blocks of buildings and parks. The
// scene builder, the navigation mesh, the missions and the autopilot all read it.
//
// Coordinates: metres, y up. Intersection (i, j) is centred at (i * Pitch(), 0, j * Pitch()),
// i in [0, columns), j in [0, rows). Block (bx, bz) lies between intersections (bx, bz) and
// (bx + 1, bz + 1).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

struct CitySettings {
  int columns = 6;              // intersections along x [Limit: 2..16]
  int rows = 6;                 // intersections along z [Limit: 2..16]
  float blockSize = 56.0f;      // metres between the sidewalks' outer edges of one block [Limit: 20..200]
  float laneWidth = 5.5f;       // metres [Limit: 3..8]
  float sidewalkWidth = 3.5f;   // metres [Limit: 1.5..8]
  float buildingHeightMin = 8;  // metres
  float buildingHeightMax = 36; // metres
  unsigned seed = 7;            // the same seed gives the same city
  std::vector<std::array<int, 2>> parks;  // blocks (bx, bz) that hold a park instead of buildings
};

struct GridNode {
  int i = 0;
  int j = 0;
  bool operator==(const GridNode&) const = default;
};

// One straight piece of a driving route: from a point to a point in the middle of a lane.
struct RouteLeg {
  Vector3 from;
  Vector3 to;
};

struct BuildingLot {
  Vector3 center;     // ground centre
  Vector3 size;       // footprint x, height y, footprint z
  int block[2];
};

struct Rect2 {
  float minX, minZ, maxX, maxZ;
  bool Contains(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
};

class CityLayout {
 public:
  static constexpr std::string_view FileName = "city.json";

  explicit CityLayout(CitySettings settings);
  // Reads and checks city settings (city.json): every field but the parks present and in
  // range, the parks inside the city, no unknown field. On error returns nullopt and sets
  // `error` to a line naming `fileName`, the field and what is wrong.
  static std::optional<CitySettings> ParseSettings(std::string_view json, std::string_view fileName,
                                                   std::string& error);

  const CitySettings& Settings() const { return settings_; }
  float RoadWidth() const { return 2.0f * settings_.laneWidth; }          // curb to curb
  float StreetWidth() const { return RoadWidth() + 2 * settings_.sidewalkWidth; }
  float Pitch() const { return settings_.blockSize + StreetWidth(); }    // node to node
  Vector3 NodePosition(GridNode n) const;
  bool IsNode(GridNode n) const;
  bool IsPark(int bx, int bz) const;
  // The whole paved area: x and z extents including the outer streets.
  Rect2 Bounds() const;

  // Centre of the right-hand lane at a point of the street from `a` to neighbouring node `b`,
  // `t` in 0..1 along it, shifted `side` metres further right (toward the curb) if asked.
  Vector3 LanePoint(GridNode a, GridNode b, float t, float side = 0) const;
  // Unit direction of travel from `a` to neighbouring `b`.
  static Vector3 Heading(GridNode a, GridNode b);
  // Right-hand unit vector of a travel direction.
  static Vector3 RightOf(Vector3 heading) { return {heading.z, 0, -heading.x}; }

  // Shortest path over the street grid between two nodes, both included (breadth first, ties
  // broken by going straight when possible).
  std::vector<GridNode> ShortestPath(GridNode from, GridNode to, std::optional<GridNode> cameFrom = {}) const;

  // Lots for buildings (not in parks), deterministic for the seed.
  std::vector<BuildingLot> Buildings() const;
  // Walkable ground as triangles (x y z per vertex, three vertices a triangle): sidewalks
  // around every block, zebra crossings at every intersection, and park lawns.
  std::vector<float> WalkableTriangles() const;
  // Drivable surface: every road and intersection, as rectangles.
  std::vector<Rect2> RoadRects() const;
  // Sidewalk strips, as rectangles.
  std::vector<Rect2> SidewalkRects() const;
  // The crossings (zebra areas) on the roads next to each intersection.
  std::vector<Rect2> CrossingRects() const;
  // True when (x, z) lies on a road or intersection.
  bool OnRoad(float x, float z) const;

  // Every lane of every street, in its direction of travel, from `clearM` metres past the
  // crossing it leaves to `clearM` metres short of the one it reaches (y 0).
  std::vector<RouteLeg> Lanes(float clearM) const;
  // The city's edge: the barrier along the outer side of the outer sidewalks, as four strips
  // `thicknessM` wide just outside Bounds().
  std::vector<Rect2> EdgeBarriers(float thicknessM) const;
  // Houses of the outskirts beyond the barrier, in a ring `depthM` deep past it,
  // deterministic for the seed.
  std::vector<BuildingLot> OutskirtLots(float gapM, float depthM) const;

 private:
  CitySettings settings_;
};
