// A built navmesh: Detour's tiled mesh and a query object over it. Made by NavMeshBuilder,
// owned by the NavMeshSystem while its scene runs; scripts reach it through NavMesh.
#pragma once

#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/navigation/NavMeshHit.h"

class dtNavMesh;
class dtNavMeshQuery;
struct dtNavMeshParams;

class NavMeshData {
 public:
  NavMeshData();
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  // Sets up an empty tile grid. False (and one error line) when Detour refuses the params.
  bool Init(const dtNavMeshParams& params);
  // Adds one tile built by dtCreateNavMeshData; the mesh frees `data`, also on failure.
  bool AddTile(unsigned char* data, int dataSize);

  // Nearest point on a polygon of an area in `areaMask` (bit i = area i) among the polygons
  // that overlap the box center +- halfExtents, when that point lies inside the box. False,
  // and `hit` left empty, when it does not, none overlaps, or the input is not finite.
  bool SamplePosition(Vector3 center, Vector3 halfExtents, int areaMask, NavMeshHit& hit) const;
  // Every vertex of the mesh's triangulation (polygon and height-detail vertices), world space.
  const std::vector<Vector3>& Vertices() const;
  // The lowest and highest of each coordinate over Vertices(); false when there are none.
  bool VertexBounds(Vector3& low, Vector3& high) const;
  int TileCount() const;
  int PolyCount() const;

  dtNavMesh* Detour() const { return mesh_; }
  dtNavMeshQuery* Query() const { return query_; }

 private:
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  mutable std::vector<Vector3> vertices_;  // filled on first use; the mesh never changes after
  mutable Vector3 low_;                    // their bounds, with them
  mutable Vector3 high_;
  mutable bool verticesValid_ = false;
};
