/*
 * Answers navmesh queries by asking the current NavMeshSystem for its mesh anew on each call; with
 * no system or no mesh, they give false or an empty list.
 */
#include "platform/navigation/NavMesh.h"

#include <cmath>

#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavMeshSystem.h"

namespace {
const NavMeshData* Current() {
  NavMeshSystem* system = NavMeshSystem::Current();
  return system ? system->Mesh() : nullptr;
}
}  // namespace

bool NavMesh::SamplePosition(Vector3 center, Vector3 halfExtents, NavMeshHit& hit, int areaMask) {
  hit = NavMeshHit{};
  const NavMeshData* mesh = Current();
  return mesh && mesh->SamplePosition(center, halfExtents, areaMask, hit);
}

bool NavMesh::SamplePosition(Vector3 center, NavMeshHit& hit, float maxDistance, int areaMask) {
  hit = NavMeshHit{};
  // Negated so that NaN fails too.
  if (!(maxDistance >= 0) || !std::isfinite(maxDistance)) return false;
  if (!SamplePosition(center, {maxDistance, maxDistance, maxDistance}, hit, areaMask)) return false;
  // The box reaches past the sphere: with maxDistance 1, a point off by (0.9, 0.9, 0) is in the
  // box but 1.27 m away.
  if (hit.distance <= maxDistance) return true;
  hit = NavMeshHit{};
  return false;
}

const std::vector<Vector3>& NavMesh::Vertices() {
  static const std::vector<Vector3> kNone;
  const NavMeshData* mesh = Current();
  return mesh ? mesh->Vertices() : kNone;
}

bool NavMesh::VertexBounds(Vector3& low, Vector3& high) {
  const NavMeshData* mesh = Current();
  return mesh && mesh->VertexBounds(low, high);
}

bool NavMesh::Exists() { return Current() != nullptr; }
