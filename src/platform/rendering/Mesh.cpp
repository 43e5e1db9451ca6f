/*
 * Keeps a box around a mesh's vertices and checks that its arrays fit together. RecalculateBounds
 * grows the box vertex by vertex through Encapsulate and has to be called again after the vertices
 * change. GetSubMesh covers a mesh without listed sub-meshes by returning one run over the whole
 * index list. IsValid stops at the first problem it finds and leaves the mesh as it was.
 */
#include "platform/rendering/Mesh.h"

#include <cassert>
#include <cmath>

bool Bounds::Contains(Vector3 p, float slack) const {
  Vector3 d = p - center;
  // The slack widens the box on each side, so that a point on a face still passes after rounding.
  return std::fabs(d.x) <= extents.x + slack && std::fabs(d.y) <= extents.y + slack &&
         std::fabs(d.z) <= extents.z + slack;
}

void Bounds::Encapsulate(Vector3 p) {
  // Both corners are taken before `center` changes, since Min and Max are derived from it.
  Vector3 lo = Min(), hi = Max();
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  center = (lo + hi) * 0.5f;
  extents = (hi - lo) * 0.5f;
}

SubMesh Mesh::GetSubMesh(int index) const {
  assert(index >= 0 && index < SubMeshCount() && "sub-mesh index out of range");
  if (subMeshes.empty()) return {0, static_cast<std::uint32_t>(indices.size())};
  return subMeshes[static_cast<size_t>(index)];
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  // Starting from a vertex keeps the box tight; a start at the origin would always include the
  // origin. Vertices at x = 5 and x = 9 give centre 7 and extent 2.
  bounds = {vertices[0], Vector3::Zero()};
  for (const Vector3& v : vertices) bounds.Encapsulate(v);
}

bool Mesh::IsValid(std::string& error) const {
  const size_t n = vertices.size();
  if (normals.size() != n) {
    error = "mesh '" + name + "' has " + std::to_string(normals.size()) + " normals for " +
            std::to_string(n) + " vertices";
    return false;
  }
  if (!colors.empty() && colors.size() != n) {
    error = "mesh '" + name + "' has " + std::to_string(colors.size()) + " colours for " +
            std::to_string(n) + " vertices";
    return false;
  }
  if (!uv.empty() && uv.size() != n) {
    error = "mesh '" + name + "' has " + std::to_string(uv.size()) + " texture coordinates for " +
            std::to_string(n) + " vertices";
    return false;
  }
  if (indices.size() % 3 != 0) {
    error = "mesh '" + name + "' has " + std::to_string(indices.size()) + " indices, not whole triangles";
    return false;
  }
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= n) {
      error = "mesh '" + name + "' index " + std::to_string(i) + " is " + std::to_string(indices[i]) +
              " but there are " + std::to_string(n) + " vertices";
      return false;
    }
  }
  for (size_t s = 0; s < subMeshes.size(); ++s) {
    const SubMesh& sm = subMeshes[s];
    // The sum is made in 64 bits because 32 could wrap: start 4294967295 plus count 3 would become
    // 2 and seem to fit.
    if (sm.indexCount % 3 != 0 ||
        static_cast<std::uint64_t>(sm.indexStart) + sm.indexCount > indices.size()) {
      error = "mesh '" + name + "' sub-mesh " + std::to_string(s) + " (start " +
              std::to_string(sm.indexStart) + ", count " + std::to_string(sm.indexCount) +
              ") does not fit its " + std::to_string(indices.size()) + " indices";
      return false;
    }
  }
  return true;
}
