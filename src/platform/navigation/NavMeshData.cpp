/*
 * Owns one Detour mesh and the query over it, and answers nearest-point and vertex questions about
 * them. Init has to succeed first, then AddTile fills the empty grid; SamplePosition reads the
 * mesh through the query. The vertex list and its bounds are computed together on first use and
 * kept until another tile is added, so both come from the same walk over the tiles. The counts are
 * taken anew at each call.
 */
#include "platform/navigation/NavMeshData.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/Debug.h"

namespace {
constexpr int kQueryNodes = 2048;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

NavMeshData::NavMeshData() = default;

NavMeshData::~NavMeshData() {
  // The query holds a pointer to the mesh, so it goes first. Both free functions accept null,
  // which covers an object whose Init never ran.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

bool NavMeshData::Init(const dtNavMeshParams& params) {
  mesh_ = dtAllocNavMesh();
  query_ = dtAllocNavMeshQuery();
  if (!mesh_ || !query_ || dtStatusFailed(mesh_->init(&params)) ||
      dtStatusFailed(query_->init(mesh_, kQueryNodes))) {
    Debug::LogError("navmesh: Detour could not set up a grid of " + std::to_string(params.maxTiles) +
                    " tiles");
    return false;
  }
  return true;
}

bool NavMeshData::AddTile(unsigned char* data, int dataSize) {
  verticesValid_ = false;
  // With DT_TILE_FREE_DATA Detour takes over the buffer only when it accepts the tile, so a
  // refused buffer is freed here. The caller must not use it in either case.
  if (dtStatusFailed(mesh_->addTile(data, dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
    dtFree(data);
    Debug::LogError("navmesh: Detour refused a tile");
    return false;
  }
  return true;
}

bool NavMeshData::SamplePosition(Vector3 center, Vector3 halfExtents, int areaMask, NavMeshHit& hit) const {
  hit = NavMeshHit{};
  if (!query_ || !Finite(center) || !Finite(halfExtents)) return false;
  if (halfExtents.x < 0 || halfExtents.y < 0 || halfExtents.z < 0) return false;
  dtQueryFilter filter;
  // The filter tests polygon flags, not area ids, so this relies on each polygon carrying the flag
  // 1 << area. Mask 5 (bits 0 and 2) then lets areas 0 and 2 through.
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  const float c[3] = {center.x, center.y, center.z};
  const float e[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
  dtPolyRef ref = 0;
  float p[3];
  if (dtStatusFailed(query_->findNearestPoly(c, e, &filter, &ref, p)) || !ref) return false;
  // Detour clamps the box to each tile's bounds, so a box wholly outside them can still find
  // a polygon: only a point inside the box counts.
  constexpr float kSlack = 1e-3f;
  if (std::fabs(p[0] - c[0]) > e[0] + kSlack || std::fabs(p[1] - c[1]) > e[1] + kSlack ||
      std::fabs(p[2] - c[2]) > e[2] + kSlack) {
    return false;
  }
  hit.position = {p[0], p[1], p[2]};
  hit.distance = Vector3::Distance(center, hit.position);
  unsigned char area = 0;
  mesh_->getPolyArea(ref, &area);
  hit.area = area;
  hit.hit = true;
  return true;
}

const std::vector<Vector3>& NavMeshData::Vertices() const {
  if (verticesValid_) return vertices_;
  vertices_.clear();
  if (mesh_) {
    const dtNavMesh& mesh = *mesh_;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
      const dtMeshTile* tile = mesh.getTile(i);
      if (!tile || !tile->header) continue;
      for (int v = 0; v < tile->header->vertCount; ++v) {
        const float* p = &tile->verts[v * 3];
        vertices_.push_back({p[0], p[1], p[2]});
      }
      // These are the extra vertices of the height detail; the polygons' own corners are not
      // repeated among them.
      for (int v = 0; v < tile->header->detailVertCount; ++v) {
        const float* p = &tile->detailVerts[v * 3];
        vertices_.push_back({p[0], p[1], p[2]});
      }
    }
  }
  const float inf = std::numeric_limits<float>::infinity();
  low_ = {inf, inf, inf};
  high_ = {-inf, -inf, -inf};
  for (const Vector3& v : vertices_) {
    low_ = {std::min(low_.x, v.x), std::min(low_.y, v.y), std::min(low_.z, v.z)};
    high_ = {std::max(high_.x, v.x), std::max(high_.y, v.y), std::max(high_.z, v.z)};
  }
  verticesValid_ = true;
  return vertices_;
}

bool NavMeshData::VertexBounds(Vector3& low, Vector3& high) const {
  // The call also refreshes low_ and high_, so it has to come before they are read.
  if (Vertices().empty()) return false;
  low = low_;
  high = high_;
  return true;
}

int NavMeshData::TileCount() const {
  if (!mesh_) return 0;
  const dtNavMesh& mesh = *mesh_;
  int count = 0;
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh.getTile(i);
    if (tile && tile->header) ++count;
  }
  return count;
}

int NavMeshData::PolyCount() const {
  if (!mesh_) return 0;
  const dtNavMesh& mesh = *mesh_;
  int count = 0;
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh.getTile(i);
    if (tile && tile->header) count += tile->header->polyCount;
  }
  return count;
}
