// Geometry to draw: vertices with normals (and optional colours and texture coordinates), and
// triangles split into sub-meshes, one per material slot of the renderer that draws it.
// Triangles wind clockwise seen from their front, and a face's normal points out of its front.
// Distances are metres.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

// An axis-aligned box.
struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size on each axis, >= 0

  Vector3 Min() const { return center - extents; }
  Vector3 Max() const { return center + extents; }
  Vector3 Size() const { return extents * 2.0f; }
  bool Contains(Vector3 p, float slack = 1e-4f) const;
  // The smallest box holding both this box and `p`.
  void Encapsulate(Vector3 p);
};

// A run of triangle indices drawn with one material.
struct SubMesh {
  std::uint32_t indexStart = 0;  // first index into Mesh::indices
  std::uint32_t indexCount = 0;  // a multiple of 3
  float glow = 0;                // light it gives off, as a share of its own colour: neon, lamps [0..1]
};

struct Mesh {
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;     // one per vertex, unit length
  std::vector<Color> colors;        // one per vertex, or empty for white
  std::vector<Vector2> uv;          // one per vertex, or empty
  std::vector<std::uint32_t> indices;
  std::vector<SubMesh> subMeshes;   // empty: one sub-mesh of every index
  Bounds bounds;                    // of the vertices, local space

  int SubMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
  // The sub-mesh `index` in 0..SubMeshCount()-1.
  SubMesh GetSubMesh(int index) const;
  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
  void RecalculateBounds();
  // True when the arrays agree in length, every index names a vertex, and every sub-mesh is a
  // whole number of triangles inside the index list. Otherwise false with `error` saying what
  // is wrong: a mesh made from data is checked before it is drawn.
  bool IsValid(std::string& error) const;
};
