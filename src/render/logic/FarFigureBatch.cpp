/*
 * Gathers placed parts into one vertex buffer and one index buffer, growing a bounding box as
 * vertices arrive. Append calls add up until Clear, which has to run before a new frame's parts.
 */
#include "render/logic/FarFigureBatch.h"

#include <algorithm>
#include <span>

void FarFigureBatch::Append(const Mesh& mesh, int subMesh, const Matrix4x4& model, Color color) {
  const SubMesh part = mesh.GetSubMesh(subMesh);
  if (part.indexCount == 0) return;
  const std::span<const std::uint32_t> used(mesh.indices.data() + part.indexStart, part.indexCount);
  const auto [lowest, highest] = std::minmax_element(used.begin(), used.end());
  // Normals by the inverse transpose, as the shader does for a whole mesh.
  const Matrix4x4 inv = model.Inverse();
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  // Copies the whole range from lowest to highest, so that one offset rebases every index: with
  // base 100 and lowest 20, index 23 becomes 103.
  for (std::uint32_t i = *lowest; i <= *highest; ++i) {
    const Color v = mesh.colors.empty() ? Color::White() : mesh.colors[i];  // as the shader multiplies them
    const Vector3 p = model.MultiplyPoint3x4(mesh.vertices[i]);
    const Vector3 m = mesh.normals[i];
    const Vector3 n{inv(0, 0) * m.x + inv(1, 0) * m.y + inv(2, 0) * m.z, inv(0, 1) * m.x + inv(1, 1) * m.y + inv(2, 1) * m.z,
                    inv(0, 2) * m.x + inv(1, 2) * m.y + inv(2, 2) * m.z};
    vertices_.push_back(Pack(p, n, {color.r * v.r, color.g * v.g, color.b * v.b, color.a * v.a}));
    // Clear leaves the old corners in place, so the first vertex after it restarts the box;
    // otherwise the previous frame's extent would remain.
    if (vertices_.size() == 1) low_ = high_ = p;
    low_ = {std::min(low_.x, p.x), std::min(low_.y, p.y), std::min(low_.z, p.z)};
    high_ = {std::max(high_.x, p.x), std::max(high_.y, p.y), std::max(high_.z, p.z)};
  }
  for (const std::uint32_t k : used) indices_.push_back(base + k - *lowest);
}

void FarFigureBatch::Clear() {
  vertices_.clear();
  indices_.clear();
}
