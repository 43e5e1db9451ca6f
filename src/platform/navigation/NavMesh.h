// The navmesh of the running scene as scripts see it: nearest-point queries and its vertices.
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/navigation/NavMeshHit.h"

class NavMesh {
 public:
  static constexpr int AllAreas = -1;  // an area mask: bit i allows area i

  // The nearest mesh point among the polygons that overlap the box center +- halfExtents
  // (m), on areas of `areaMask`, when it lies inside the box. False, with `hit` at infinity,
  // when it does not (or there is no mesh, or the input is not finite).
  static bool SamplePosition(Vector3 center, Vector3 halfExtents, NavMeshHit& hit, int areaMask = AllAreas);
  // The nearest mesh point no farther than maxDistance (m) from `center`.
  static bool SamplePosition(Vector3 center, NavMeshHit& hit, float maxDistance, int areaMask = AllAreas);
  // Every vertex of the mesh's triangulation, world space; empty with no mesh.
  static const std::vector<Vector3>& Vertices();
  // The lowest and highest of each coordinate over Vertices(), worked out once a mesh; false
  // (the arguments untouched) with no vertices.
  static bool VertexBounds(Vector3& low, Vector3& high);
  static bool Exists();
};
