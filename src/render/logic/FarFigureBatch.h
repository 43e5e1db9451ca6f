// The far figures of one frame as one mesh in world space: each part appended is placed by its
// model matrix, its normals turned by the matrix's inverse transpose (as the world's programs
// turn a whole mesh's), its vertex colours multiplied by the part's colour (as the programs
// multiply them), and its indices rebased onto the batch's vertices. Only the vertices the
// part's triangles use are copied. One draw then shows every figure a few dozen pixels tall.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/rendering/Matrix4x4.h"
#include "platform/rendering/Mesh.h"
#include "render/logic/PackedVertex.h"

class FarFigureBatch {
 public:
  // Appends sub-mesh `subMesh` of `mesh` placed by `model` in colour `color`. An empty
  // sub-mesh adds nothing. [Limit: `mesh` valid (Mesh::IsValid)]
  void Append(const Mesh& mesh, int subMesh, const Matrix4x4& model, Color color);
  // Forgets what was appended, keeping the buffers' room for the next frame.
  void Clear();

  bool Empty() const { return indices_.empty(); }
  const std::vector<PackedVertex>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  // The box round every vertex appended since the last Clear. [Limit: !Empty()]
  Bounds Box() const { return {(low_ + high_) * 0.5f, (high_ - low_) * 0.5f}; }

 private:
  std::vector<PackedVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  Vector3 low_, high_;
};
