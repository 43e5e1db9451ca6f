/*
 * Builds a tiled Detour navmesh from triangles and solid boxes by running Recast on one tile at a
 * time. The Add calls collect geometry in input_; Prepare then checks the settings, lays a grid of
 * tiles over the bounds and lists the triangles each tile needs. BuildTile turns one such list
 * into polygons and adds them to result_, which TakeResult hands over. BuildTiles spreads the
 * tiles over several calls by estimated cost, while Build does everything in one. Geometry must be
 * complete before Prepare, which runs once and before any tile is built.
 */
#include "platform/navigation/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavMeshSource.h"

namespace {

// Detour's own limit per polygon; dtCreateNavMeshData refuses a larger number.
constexpr int kMaxVertsPerPoly = 6;
constexpr int kMaxAreaId = 15;  // poly flags are 16 bits, one per area
// Detour packs salt, tile and polygon into 32 bits and wants at least 10 for the salt.
constexpr int kRefBits = 22;
// At this limit 22 - 14 = 8 bits remain for polygons, so a tile can still hold 256.
constexpr int kMaxTileBits = 14;
// Regions smaller than this many cells are merged into a neighbour where they can be.
constexpr int kMergeRegionCells = 400;
// Build cost model of a tile (TileCost), fitted on the mission city in NavigationBench.
constexpr float kMsPerGridCell = 0.00004f;
// Charged on top of the grid cost, for the columns that hold walkable surface.
constexpr float kMsPerWalkableCell = 0.0002f;

// Recast reports build errors through its context; ours turns them into log lines.
class BuildContext final : public rcContext {
 public:
  BuildContext() : rcContext(true) { enableTimer(false); }

 protected:
  // Warnings and progress messages are dropped; errors alone reach the log.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) Debug::LogError("navmesh: " + std::string(msg, static_cast<size_t>(len)));
  }
};

// These deleters let unique_ptr release Recast objects through Recast's own free functions, so
// each early return in BuildTileMesh frees what was allocated up to then.
struct HeightfieldFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourFree {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// The number of bits needed to number v things: 1 gives 0, 5 gives 3, 8 gives 3.
int CeilLog2(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

NavMeshBuilder::NavMeshBuilder() = default;
NavMeshBuilder::NavMeshBuilder(Settings settings) { input_.settings = settings; }
NavMeshBuilder::NavMeshBuilder(Input input) : input_(std::move(input)) {}
NavMeshBuilder::~NavMeshBuilder() = default;

// All or nothing: each check comes before the first write to input_, so a rejected mesh leaves the
// earlier geometry as it was.
bool NavMeshBuilder::AddTriangles(std::span<const Vector3> vertices, std::span<const int> indices,
                                  bool walkable, int area, const char* what) {
  assert(!prepared_ && "geometry goes in before Prepare");
  auto reject = [what](const std::string& why) {
    Debug::LogError(std::string("navmesh: ") + what + ": " + why + "; none of its triangles were added");
    return false;
  };
  if (indices.size() % 3 != 0) {
    return reject(std::to_string(indices.size()) + " indices is not a whole number of triangles");
  }
  if (area < 0 || area > kMaxAreaId) return reject("area " + std::to_string(area) + " is outside 0..15");
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size()) {
      return reject("index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", outside 0.." +
                    std::to_string(static_cast<long>(vertices.size()) - 1));
    }
  }
  for (size_t i = 0; i < vertices.size(); ++i) {
    if (!Finite(vertices[i])) return reject("vertex " + std::to_string(i) + " is not finite");
  }
  // Indices arrive relative to this call's vertices and are stored relative to the shared list. If
  // 12 vertices are already held, index 0 becomes 12.
  const int base = static_cast<int>(input_.verts.size() / 3);
  for (Vector3 v : vertices) input_.verts.insert(input_.verts.end(), {v.x, v.y, v.z});
  // The least upward part of a unit normal that still counts as floor: a 45 degree limit gives
  // about 0.707. The angle is clamped here because CheckSettings does not run until Prepare.
  const float minUp = std::cos(std::clamp(input_.settings.agentMaxSlopeDeg, 0.0f, 89.0f) * Mathf::Deg2Rad);
  for (size_t t = 0; t < indices.size(); t += 3) {
    const Vector3 a = vertices[static_cast<size_t>(indices[t])];
    const Vector3 b = vertices[static_cast<size_t>(indices[t + 1])];
    const Vector3 c = vertices[static_cast<size_t>(indices[t + 2])];
    // Either winding: a floor wound clockwise is still a floor.
    const Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
    // The length test drops triangles without area, which have no direction to judge.
    const bool flat = std::fabs(n.y) >= minUp && n.SqrMagnitude() > 0;
    // Areas are stored one higher, since 0 is Recast's null area. Steep or unwalkable triangles
    // are kept with the null area, because they still fill voxels and so limit the headroom over
    // floors beneath them.
    input_.areas.push_back(walkable && flat ? static_cast<unsigned char>(1 + area) : RC_NULL_AREA);
    input_.tris.insert(input_.tris.end(), {base + indices[t], base + indices[t + 1], base + indices[t + 2]});
  }
  return true;
}

void NavMeshBuilder::AddObstacle(Vector3 center, Vector3 size) {
  assert(!prepared_ && "geometry goes in before Prepare");
  if (!Finite(center) || !Finite(size)) {
    Debug::LogError("navmesh: an obstacle box is not finite; it was left out");
    return;
  }
  // Taking the absolute size keeps min below max even for a negative size. Each box is stored as
  // six floats, min then max, and BuildTileMesh steps through them in sixes.
  const Vector3 h = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
  input_.solids.insert(input_.solids.end(), {center.x - h.x, center.y - h.y, center.z - h.z, center.x + h.x,
                                             center.y + h.y, center.z + h.z});
}

// Boxes go in first and stay in even if the triangles are rejected. A source with boxes and no
// indices counts as a success.
bool NavMeshBuilder::AddSource(const NavMeshSource& source) {
  const std::string what = "NavMeshSource on '" + source.GetGameObject().Name() + "'";
  for (const NavMeshSource::Box& box : source.obstacles) AddObstacle(box.center, box.size);
  if (source.indices.empty()) return true;
  return AddTriangles(source.vertices, source.indices, source.walkable, source.area, what.c_str());
}

// Returns how many sources were accepted. Sources that are disabled, or on objects inactive in the
// hierarchy, are passed over.
int NavMeshBuilder::AddSources(const Scene& scene) {
  int added = 0;
  for (const auto& object : scene.Objects()) {
    if (!object->ActiveInHierarchy()) continue;
    for (NavMeshSource* source : object->GetComponents<NavMeshSource>()) {
      if (source->IsEnabled() && AddSource(*source)) ++added;
    }
  }
  return added;
}

// The tests are written as "not inside the range" so that NaN, which fails every comparison, is
// refused as well.
bool NavMeshBuilder::CheckSettings() const {
  const Settings& s = input_.settings;
  auto bad = [](const char* field, float value, const char* range) {
    Debug::LogError(std::string("navmesh: setting ") + field + " is " + std::to_string(value) + ", outside " + range);
    return false;
  };
  if (!(s.cellSizeM >= 0.05f && s.cellSizeM <= 2.0f)) return bad("cellSizeM", s.cellSizeM, "0.05..2");
  if (!(s.cellHeightM >= 0.05f && s.cellHeightM <= 2.0f)) return bad("cellHeightM", s.cellHeightM, "0.05..2");
  if (!(s.agentHeightM > 0 && s.agentHeightM < 50)) return bad("agentHeightM", s.agentHeightM, "0..50");
  if (!(s.agentRadiusM >= 0 && s.agentRadiusM < 20)) return bad("agentRadiusM", s.agentRadiusM, "0..20");
  if (!(s.agentMaxClimbM >= 0 && s.agentMaxClimbM < 20)) return bad("agentMaxClimbM", s.agentMaxClimbM, "0..20");
  if (!(s.agentMaxSlopeDeg >= 0 && s.agentMaxSlopeDeg <= 89)) return bad("agentMaxSlopeDeg", s.agentMaxSlopeDeg, "0..89");
  // The tile size is judged in cells: with cells of 0.25 m it may run from 2 m to 1024 m.
  if (!(s.tileSizeM >= 8 * s.cellSizeM && s.tileSizeM / s.cellSizeM <= 4096)) {
    return bad("tileSizeM", s.tileSizeM, "8..4096 cells");
  }
  if (!(s.regionMinSizeM2 >= 0 && s.edgeMaxLengthM >= 0 && s.edgeMaxErrorM >= 0)) {
    return bad("regionMinSizeM2, edgeMaxLengthM or edgeMaxErrorM", -1, "0..");
  }
  return true;
}

// Marked as prepared even when it fails, so a builder cannot be corrected and prepared again.
bool NavMeshBuilder::Prepare() {
  assert(!prepared_ && "Prepare runs once");
  prepared_ = true;
  if (!CheckSettings()) return false;
  if (std::none_of(input_.areas.begin(), input_.areas.end(), [](unsigned char a) { return a != RC_NULL_AREA; })) {
    Debug::LogError("navmesh: no walkable triangles to build from");
    return false;
  }
  // Unwalkable triangles widen the bounds too, while solid boxes do not. The low corner becomes
  // the origin of the tile grid.
  rcCalcBounds(input_.verts.data(), static_cast<int>(input_.verts.size() / 3), bmin_, bmax_);
  // Headroom above the highest floor, so walkers standing there fit in the tiles' bounds.
  bmax_[1] += input_.settings.agentHeightM;
  const float cs = input_.settings.cellSizeM;
  // A tile must be a whole number of cells, so its real size can differ from the setting: 10 m
  // with cells of 0.3 m gives 33 cells, or 9.9 m. Later steps use this rounded size.
  tileCells_ = static_cast<int>(std::lround(input_.settings.tileSizeM / cs));
  const float tileWorld = static_cast<float>(tileCells_) * cs;
  tilesX_ = std::max(1, static_cast<int>(std::ceil((bmax_[0] - bmin_[0]) / tileWorld)));
  tilesZ_ = std::max(1, static_cast<int>(std::ceil((bmax_[2] - bmin_[2]) / tileWorld)));
  // Tile bits and polygon bits share kRefBits, so more tiles mean fewer polygons in each. A grid
  // of 5 x 3 takes 4 bits, leaving 18 for polygons.
  const int tileBits = CeilLog2(static_cast<unsigned>(tilesX_ * tilesZ_));
  if (tileBits > kMaxTileBits) {
    Debug::LogError("navmesh: " + std::to_string(tilesX_) + " x " + std::to_string(tilesZ_) +
                    " tiles is too many; make tileSizeM larger");
    tilesX_ = tilesZ_ = 0;
    return false;
  }

  // Each tile sees the triangles that reach into it or its border.
  const int border = static_cast<int>(std::ceil(input_.settings.agentRadiusM / cs)) + 3;
  // Must cover the same border as cfg.borderSize in BuildTileMesh; with a smaller one, a tile
  // would miss triangles that its border should contain.
  const float pad = static_cast<float>(border) * cs;
  tileTris_.assign(static_cast<size_t>(tilesX_ * tilesZ_), {});
  tileCoverM2_.assign(static_cast<size_t>(tilesX_ * tilesZ_), 0.0f);
  for (size_t t = 0; t < input_.tris.size() / 3; ++t) {
    // Bounds in plan: element 0 is x and element 1 is z. Height plays no part in choosing tiles.
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* v = &input_.verts[static_cast<size_t>(input_.tris[t * 3 + static_cast<size_t>(k)]) * 3];
      lo[0] = std::min(lo[0], v[0]);
      hi[0] = std::max(hi[0], v[0]);
      lo[1] = std::min(lo[1], v[2]);
      hi[1] = std::max(hi[1], v[2]);
    }
    // The clamp matters at the outer edges, where the padding, or a vertex exactly on the far
    // side, would give a tile outside the grid.
    const int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - pad - bmin_[0]) / tileWorld)), 0, tilesX_ - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor((hi[0] + pad - bmin_[0]) / tileWorld)), 0, tilesX_ - 1);
    const int z0 = std::clamp(static_cast<int>(std::floor((lo[1] - pad - bmin_[2]) / tileWorld)), 0, tilesZ_ - 1);
    const int z1 = std::clamp(static_cast<int>(std::floor((hi[1] + pad - bmin_[2]) / tileWorld)), 0, tilesZ_ - 1);
    // Walkable area per tile, as the triangle's share of its box that falls in the tile.
    const float* a = &input_.verts[static_cast<size_t>(input_.tris[t * 3]) * 3];
    const float* b = &input_.verts[static_cast<size_t>(input_.tris[t * 3 + 1]) * 3];
    const float* c = &input_.verts[static_cast<size_t>(input_.tris[t * 3 + 2]) * 3];
    // Area as seen from above, since the cost follows voxel columns and not the sloped surface.
    const float area = input_.areas[t] == RC_NULL_AREA
                           ? 0.0f
                           : 0.5f * std::fabs((b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2]));
    // The lower limit avoids dividing by zero for a triangle that is a line from above, such as a
    // wall.
    const float boxArea = std::max(1e-6f, (hi[0] - lo[0]) * (hi[1] - lo[1]));
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        const size_t tile = static_cast<size_t>(z * tilesX_ + x);
        tileTris_[tile].push_back(static_cast<int>(t));
        const float tx0 = bmin_[0] + static_cast<float>(x) * tileWorld, tz0 = bmin_[2] + static_cast<float>(z) * tileWorld;
        const float ox = std::min(hi[0], tx0 + tileWorld) - std::max(lo[0], tx0);
        const float oz = std::min(hi[1], tz0 + tileWorld) - std::max(lo[1], tz0);
        // A 50 m2 triangle in a 10 x 10 m box with 4 x 10 m of it in this tile adds 50 * 0.4 = 20
        // m2. A tile reached through the padding alone lists the triangle but gains no area.
        if (ox > 0 && oz > 0) tileCoverM2_[tile] += area * std::min(1.0f, ox * oz / boxArea);
      }
    }
  }

  dtNavMeshParams params{};
  params.orig[0] = bmin_[0];
  params.orig[1] = bmin_[1];
  params.orig[2] = bmin_[2];
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << (kRefBits - tileBits);
  result_ = std::make_unique<NavMeshData>();
  if (!result_->Init(params)) {
    result_.reset();
    tilesX_ = tilesZ_ = 0;
    return false;
  }
  return true;
}

// Example: 90 cells a side, cells of 0.5 m, a radius of 1 m and 1000 m2 walkable. The border adds
// 10, so the grid has 100 x 100 columns for 0.4 ms; 4000 walkable columns add 0.8 ms. The result
// is half of that 1.2 ms, 0.6.
float NavMeshBuilder::TileCost(int index) const {
  assert(index >= 0 && index < TileCount());
  // This is also the answer for a tile already built, as BuildTile empties its list.
  if (tileTris_[static_cast<size_t>(index)].empty()) return 0.01f;
  // Fitted on the mission city in NavigationBench (Release): a tile costs per voxel column
  // of its grid, border included, and again per column of walkable surface in it.
  const float border = 2.0f * (std::ceil(input_.settings.agentRadiusM / input_.settings.cellSizeM) + 3.0f);
  const float side = static_cast<float>(tileCells_) + border;
  const float cells = side * side;
  const float walkCells = tileCoverM2_[static_cast<size_t>(index)] / (input_.settings.cellSizeM * input_.settings.cellSizeM);
  const float estimateMs = kMsPerGridCell * cells + kMsPerWalkableCell * walkCells;
  return std::max(0.02f, estimateMs / 2.0f);
}

// Tiles are numbered row by row along x: with 5 tiles in x, index 7 is x 2, z 1. Building a tile
// twice does nothing the second time, because its triangle list is gone.
void NavMeshBuilder::BuildTile(int index) {
  assert(prepared_ && index >= 0 && index < TileCount());
  // No mesh to add to: Prepare failed, or TakeResult has already handed it over.
  if (!result_) return;
  const std::vector<int>& tris = tileTris_[static_cast<size_t>(index)];
  if (!tris.empty()) BuildTileMesh(index % tilesX_, index / tilesX_, tris);
  // The triangle lists are only needed once.
  std::vector<int>().swap(tileTris_[static_cast<size_t>(index)]);
}

// Runs the Recast stages in their required order: voxels, filters, compact field, obstacles,
// erosion, regions, contours, polygons, detail, then packing for Detour. A return before the end
// leaves this tile out of the mesh and the others unaffected.
void NavMeshBuilder::BuildTileMesh(int tx, int tz, const std::vector<int>& tris) {
  const Settings& s = input_.settings;
  BuildContext ctx;
  rcConfig cfg{};
  cfg.cs = s.cellSizeM;
  cfg.ch = s.cellHeightM;
  cfg.walkableSlopeAngle = s.agentMaxSlopeDeg;
  // Height and radius round up and climb rounds down, so voxels never allow more than the settings
  // do. With cells of 0.25 m, a height of 1.8 m becomes 8 cells, a radius of 0.6 m becomes 3 and a
  // climb of 0.4 m becomes 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeightM / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimbM / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadiusM / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLengthM / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxErrorM;
  cfg.minRegionArea = static_cast<int>(s.regionMinSizeM2 / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = kMergeRegionCells;
  cfg.maxVertsPerPoly = kMaxVertsPerPoly;
  cfg.tileSize = tileCells_;
  // The border lets erosion and regions see past the tile's edge, so that neighbouring tiles meet
  // there.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  // Recast takes either 0, meaning no inner height samples, or at least 0.9. Cells of 0.1 m would
  // give 0.6 and so turn sampling off; cells of 0.25 m give 1.5.
  cfg.detailSampleDist = cfg.cs * 6 < 0.9f ? 0 : cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  const float tileWorld = static_cast<float>(tileCells_) * cfg.cs;
  const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
  // Tiles overlap by the padding: with 32 m tiles and 1.5 m of padding, tile 1 covers 30.5 to 65.5
  // m from the origin in x.
  cfg.bmin[0] = bmin_[0] + static_cast<float>(tx) * tileWorld - pad;
  cfg.bmin[1] = bmin_[1];
  cfg.bmin[2] = bmin_[2] + static_cast<float>(tz) * tileWorld - pad;
  cfg.bmax[0] = bmin_[0] + static_cast<float>(tx + 1) * tileWorld + pad;
  cfg.bmax[1] = bmax_[1];
  cfg.bmax[2] = bmin_[2] + static_cast<float>(tz + 1) * tileWorld + pad;

  std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return;
  }
  for (int t : tris) {
    const float* v0 = &input_.verts[static_cast<size_t>(input_.tris[static_cast<size_t>(t) * 3]) * 3];
    const float* v1 = &input_.verts[static_cast<size_t>(input_.tris[static_cast<size_t>(t) * 3 + 1]) * 3];
    const float* v2 = &input_.verts[static_cast<size_t>(input_.tris[static_cast<size_t>(t) * 3 + 2]) * 3];
    if (!rcRasterizeTriangle(&ctx, v0, v1, v2, input_.areas[static_cast<size_t>(t)], *solid, cfg.walkableClimb)) return;
  }
  // No ledge filter: the walkable geometry ends where the pavement does, and the filter would
  // take another cell off every edge on top of the walker's radius.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  // Takes away floor with too little free height above it for the walker.
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return;
  // The compact field replaces the voxels, so their memory goes back before the next stages
  // allocate.
  solid.reset();
  // Boxes are cut out before the erosion below, so the walker's radius is kept clear around them
  // as it is along other edges. The cut is limited to the box's height, leaving floors above and
  // below it walkable.
  for (size_t b = 0; b < input_.solids.size(); b += 6) {
    const float* boxMin = &input_.solids[b];
    const float* boxMax = &input_.solids[b + 3];
    if (boxMax[0] < cfg.bmin[0] || boxMin[0] > cfg.bmax[0] || boxMax[2] < cfg.bmin[2] || boxMin[2] > cfg.bmax[2]) {
      continue;
    }
    rcMarkBoxArea(&ctx, boxMin, boxMax, RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return;
  // rcBuildRegions grows its regions from these distances, so they must be computed first.
  if (!rcBuildDistanceField(&ctx, *chf)) return;
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return;

  std::unique_ptr<rcContourSet, ContourFree> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return;
  // Not an error: obstacles or erosion may leave nothing to walk on here.
  if (cset->nconts == 0) return;
  std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return;
  std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
  // Detail heights are sampled from the compact field, which is why it is released only after this
  // call.
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    return;
  }
  chf.reset();
  cset.reset();
  if (pmesh->npolys == 0) return;
  // The same split of bits as params.maxPolys in Prepare; a polygon numbered beyond it would not
  // fit in a Detour reference.
  const int maxPolys = 1 << (kRefBits - CeilLog2(static_cast<unsigned>(tilesX_ * tilesZ_)));
  if (pmesh->npolys > maxPolys) {
    Debug::LogError("navmesh: tile " + std::to_string(tx) + "," + std::to_string(tz) + " has " +
                    std::to_string(pmesh->npolys) + " polygons, more than " + std::to_string(maxPolys) +
                    "; make tileSizeM smaller");
    return;
  }

  // Recast area 1 + id becomes Detour area id, and flag bit id for the query filters.
  std::vector<unsigned short> flags(static_cast<size_t>(pmesh->npolys));
  for (int i = 0; i < pmesh->npolys; ++i) {
    // Undoes the shift made in AddTriangles: a stored 4 becomes area 3 with flag 8.
    const int id = std::max(0, static_cast<int>(pmesh->areas[i]) - 1);
    pmesh->areas[i] = static_cast<unsigned char>(id);
    flags[static_cast<size_t>(i)] = static_cast<unsigned short>(1u << id);
  }
  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = flags.data();
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Detour wants these three in metres, so they come from the settings and not from the rounded
  // cell counts in cfg.
  params.walkableHeight = s.agentHeightM;
  params.walkableRadius = s.agentRadiusM;
  params.walkableClimb = s.agentMaxClimbM;
  params.tileX = tx;
  // Detour's second tile coordinate runs along world z.
  params.tileY = tz;
  params.tileLayer = 0;
  // Recast has already taken the border off these bounds, so they are the tile's own.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  // Recast puts a surface on top of the voxel it falls in, one cell above a floor at a whole
  // number of cells over the lowest one; lowered by a cell, the mesh lies on such floors
  // instead of floating over them (and at most a cell under the others).
  params.bmin[1] -= cfg.ch;
  params.bmax[1] -= cfg.ch;
  // Polygon vertices are stored relative to bmin and drop along with it, but detail vertices hold
  // world heights and must be lowered one by one.
  for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= cfg.ch;
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
    Debug::LogError("navmesh: Detour could not pack tile " + std::to_string(tx) + "," + std::to_string(tz));
    return;
  }
  result_->AddTile(data, dataSize);
}

// Continues from nextTile_ and returns true once every tile has been passed. The budget is in
// TileCost units and is checked before each tile, so a call may overshoot: with tiles of 0.6 and a
// budget of 1, two are built for 1.2. The first tile is built whatever the budget, so even 0 makes
// progress.
bool NavMeshBuilder::BuildTiles(float budget) {
  assert(prepared_);
  float spent = 0;
  for (; nextTile_ < TileCount() && (spent == 0 || spent < budget); ++nextTile_) {
    if (tileTris_[static_cast<size_t>(nextTile_)].empty()) continue;  // nothing there, or built
    spent += TileCost(nextTile_);
    BuildTile(nextTile_);
  }
  return nextTile_ >= TileCount();
}

// Leaves result_ empty, after which BuildTile does nothing.
std::unique_ptr<NavMeshData> NavMeshBuilder::TakeResult() { return std::move(result_); }

// Null means that Prepare failed. A tile that could not be built is missing from the returned mesh
// but does not make it null.
std::unique_ptr<NavMeshData> NavMeshBuilder::Build() {
  if (!Prepare()) return nullptr;
  for (int i = 0; i < TileCount(); ++i) BuildTile(i);
  return TakeResult();
}
