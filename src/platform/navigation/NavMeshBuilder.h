// Builds a tiled navmesh from walkable triangles with Recast, one tile at a time: all at once
// (tests, tools) or as scene-load slices, one tile a slice, so no frame of a load blocks long
// (NavMeshSystem::AddBuildSteps schedules them).
#pragma once

#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/Math.h"

class NavMeshData;
class NavMeshSource;
class Scene;

class NavMeshBuilder {
 public:
  // Voxel and walker sizes. Defaults suit people on pavements; units in the names.
  struct Settings {
    float cellSizeM = 0.25f;        // horizontal voxel [Limit: 0.05..2]
    float cellHeightM = 0.2f;       // vertical voxel [Limit: 0.05..2]
    float agentHeightM = 1.8f;      // clearance a walker needs [Limit: > 0]
    float agentRadiusM = 0.25f;     // the mesh keeps this far from edges, rounded up to cells [Limit: >= 0]
    float agentMaxClimbM = 0.4f;    // highest step (a kerb is 0.15) [Limit: >= 0]
    float agentMaxSlopeDeg = 45.0f; // steepest walkable slope [Limit: 0..89]
    float tileSizeM = 16.0f;        // side of a tile; one tile is one load slice [Limit: 8..4096 cells]
    float regionMinSizeM2 = 2.0f;   // islands smaller than this are dropped [Limit: >= 0]
    float edgeMaxLengthM = 0.0f;    // longest polygon border edge, 0 for no limit [Limit: >= 0]
    float edgeMaxErrorM = 1.3f;     // how far a border may stray from the voxels [Limit: >= 0]
    bool operator==(const Settings&) const = default;
  };

  // What a mesh is built from: the settings and every triangle and obstacle added. Equal
  // inputs build equal meshes, so a mesh once built serves every later load of the same city
  // (NavMeshSystem keeps it).
  struct Input {
    Settings settings;
    std::vector<float> verts;           // x, y, z per vertex
    std::vector<int> tris;              // three vertex indices per triangle
    std::vector<unsigned char> areas;   // Recast area per triangle: 0 solid, 1 + area id walkable
    std::vector<float> solids;          // min x, y, z then max x, y, z per obstacle box
    bool operator==(const Input&) const = default;
  };

  NavMeshBuilder();
  explicit NavMeshBuilder(Settings settings);
  // With the geometry of `input` added already (another builder's GetInput()).
  explicit NavMeshBuilder(Input input);
  ~NavMeshBuilder();
  NavMeshBuilder(const NavMeshBuilder&) = delete;
  NavMeshBuilder& operator=(const NavMeshBuilder&) = delete;

  const Settings& GetSettings() const { return input_.settings; }
  const Input& GetInput() const { return input_; }

  // ---- geometry, before Prepare ----
  // Adds world-space triangles (three indices each, either winding). Bad input (an index out
  // of range, a count not a multiple of 3, a coordinate that is not finite, an area outside
  // 0..15) adds nothing: false and one error line naming `what`.
  bool AddTriangles(std::span<const Vector3> vertices, std::span<const int> indices,
                    bool walkable = true, int area = 0, const char* what = "triangles");
  // Adds a solid box that cuts the mesh (NavMeshSource::Box).
  void AddObstacle(Vector3 center, Vector3 size);
  bool AddSource(const NavMeshSource& source);
  // Every enabled NavMeshSource on an active object of `scene`; how many were added.
  int AddSources(const Scene& scene);

  // ---- building ----
  // Fixes the tile grid over the geometry added so far. False, with one error line, when
  // there is nothing walkable, a setting is out of range or the area needs too many tiles.
  bool Prepare();
  int TileCount() const { return tilesX_ * tilesZ_; }  // after Prepare
  // Share of a ~2 ms frame that building tile `index` is expected to take (SceneBuild::AddStep).
  float TileCost(int index) const;
  // Builds one tile into the mesh. [Limit: 0 <= index < TileCount(), each once, after Prepare]
  void BuildTile(int index);
  // Whether tile `index` has walkable triangles and is not built yet. [after Prepare]
  bool IsTileLeft(int index) const { return !tileTris_[static_cast<size_t>(index)].empty(); }
  // Builds the tiles not built yet, in order, until `budget` of their TileCost is spent (at
  // least one tile); true once every tile is built. The same tiles in the same order as the
  // load's slices, so the mesh comes out the same however the work was split. [after Prepare]
  bool BuildTiles(float budget);
  bool IsPrepared() const { return prepared_; }
  // The finished mesh (null when Prepare failed); the builder is spent afterwards.
  std::unique_ptr<NavMeshData> TakeResult();
  // The input the mesh was built from, handed over with the mesh (NavMeshSystem::KeepBuiltMesh).
  Input TakeInput() { return std::move(input_); }

  // Prepare, every tile, TakeResult, now. Null (after one error line) when Prepare fails.
  std::unique_ptr<NavMeshData> Build();

 private:
  bool CheckSettings() const;
  void BuildTileMesh(int tx, int tz, const std::vector<int>& tris);

  Input input_;
  float bmin_[3] = {0, 0, 0};
  float bmax_[3] = {0, 0, 0};
  int tilesX_ = 0;
  int tilesZ_ = 0;
  int tileCells_ = 0;
  std::vector<std::vector<int>> tileTris_;
  std::vector<float> tileCoverM2_;     // walkable area reaching into each tile, for TileCost
  std::unique_ptr<NavMeshData> result_;
  bool prepared_ = false;
  int nextTile_ = 0;  // BuildTiles goes on from here
};

// Notes. Tiles are small (16 m) because a tile's build time grows with its voxel grid: on the
// mission city (about 400 m square, NavigationBench, Release) a 16 m tile takes at most
// 0.8 ms, a 32 m one up to 2.8 ms, and the whole city about 0.15 s either way. TileCost is a
// model fitted there (per grid column plus per walkable column, with some room to spare), so
// a load frame packs cheap tiles together and gives a dense one (a park) more of a frame. Recast puts a surface on top of the voxel it falls
// in; each tile is lowered by one cell so the mesh lies on floors at a whole number of cells
// above the lowest triangle (and at most a cell under other floors) rather than floating.
