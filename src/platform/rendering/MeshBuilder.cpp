/*
 * Turns simple solids into triangles, each with its own three vertices and one plane normal. The
 * shape methods work out corner points and a rough outward direction; AddTriangle settles winding
 * and normal from these, and Push appends to the vertex, normal, colour and index arrays together.
 * Nothing is shared, so the index count always equals the vertex count. Sub-mesh ranges are cut
 * from that running count: BeginSubMesh closes one range and opens the next, and Build closes the
 * last before handing the mesh over.
 */
#include "platform/rendering/MeshBuilder.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// Two unit vectors perpendicular to `axis` and to each other.
void Perpendiculars(Vector3 axis, Vector3& u, Vector3& v) {
  Vector3 a = axis.Normalized();
  // The helper must not lie nearly along the axis, or the cross product shrinks towards zero and
  // has no usable direction. An axis of (0, 1, 0) therefore takes Right, giving u = (0, 0, 1) and
  // v = (1, 0, 0).
  Vector3 helper = std::fabs(a.y) < 0.9f ? Vector3::Up() : Vector3::Right();
  u = Vector3::Cross(helper, a).Normalized();
  v = Vector3::Cross(a, u).Normalized();
}

// Point `i` of `segments` round a circle of `radius` in the plane of u and v.
Vector3 RimPoint(Vector3 u, Vector3 v, float radius, int i, int segments) {
  // The result is an offset from the circle's centre, not a position. With 4 segments, i = 1 is a
  // quarter turn and gives v * radius; i = segments is a full turn, which closes the loop.
  const float a = 2.0f * Mathf::Pi * static_cast<float>(i) / static_cast<float>(segments);
  return (u * std::cos(a) + v * std::sin(a)) * radius;
}

}  // namespace

MeshBuilder::MeshBuilder(std::string name) : mesh_(std::make_shared<Mesh>()) { mesh_->name = std::move(name); }

void MeshBuilder::BeginSubMesh() {
  // With 36 indices at the first call the ranges become {0, 36} and {36, 0}; a second call at 60
  // turns the latter into {36, 24} and opens {60, 0}.
  const auto count = static_cast<std::uint32_t>(mesh_->indices.size());
  if (mesh_->subMeshes.empty()) {
    // Everything so far was slot 0; the new slot starts here.
    mesh_->subMeshes.push_back({0, count});
  } else {
    SubMesh& last = mesh_->subMeshes.back();
    last.indexCount = count - last.indexStart;
  }
  mesh_->subMeshes.push_back({count, 0});
  ++slot_;
}

void MeshBuilder::SetGlow(float glow) {
  if (glow_.size() <= static_cast<size_t>(slot_)) glow_.resize(static_cast<size_t>(slot_) + 1, 0.0f);
  glow_[static_cast<size_t>(slot_)] = std::clamp(glow, 0.0f, 1.0f);
}

void MeshBuilder::Push(Vector3 p, Vector3 n) {
  mesh_->indices.push_back(static_cast<std::uint32_t>(mesh_->vertices.size()));
  mesh_->vertices.push_back(p);
  mesh_->normals.push_back(n);
  mesh_->colors.push_back(color_);
  if (!(color_ == Color::White())) anyColor_ = true;
}

void MeshBuilder::AddTriangle(Vector3 a, Vector3 b, Vector3 c, Vector3 outward) {
  // The cross product's length is twice the area, and its direction follows the order of the
  // corners. `outward` only decides the sign, so it need not be unit length or exact, just on the
  // right side of the plane.
  Vector3 n = Vector3::Cross(b - a, c - a);
  if (n.Magnitude() <= 1e-6f) return;  // no area to light (the poles of a sphere)
  if (Vector3::Dot(n, outward) < 0) {
    std::swap(b, c);
    n = -n;
  }
  n = n.Normalized();
  Push(a, n);
  Push(b, n);
  Push(c, n);
}

void MeshBuilder::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward) {
  // Splits along a-c. When two neighbouring corners coincide, as at a sphere's poles, one half has
  // no area and is dropped while the other still closes the surface.
  AddTriangle(a, b, c, outward);
  AddTriangle(a, c, d, outward);
}

void MeshBuilder::AddBox(Vector3 center, Vector3 size, Quaternion rotation) {
  const Vector3 h = size * 0.5f;
  auto corner = [&](float sx, float sy, float sz) {
    return center + rotation * Vector3(sx * h.x, sy * h.y, sz * h.z);
  };
  const Vector3 x = rotation * Vector3::Right(), y = rotation * Vector3::Up(), z = rotation * Vector3::Forward();
  AddQuad(corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1), x);
  AddQuad(corner(-1, -1, -1), corner(-1, 1, -1), corner(-1, 1, 1), corner(-1, -1, 1), -x);
  AddQuad(corner(-1, 1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(-1, 1, 1), y);
  AddQuad(corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(-1, -1, 1), -y);
  AddQuad(corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1), z);
  AddQuad(corner(-1, -1, -1), corner(1, -1, -1), corner(1, 1, -1), corner(-1, 1, -1), -z);
}

void MeshBuilder::AddCylinder(Vector3 from, Vector3 to, float radius, int segments, bool caps) {
  assert(segments >= 3 && "a cylinder needs at least 3 segments");
  const Vector3 axis = (to - from).Normalized();
  Vector3 u, v;
  Perpendiculars(axis, u, v);
  auto rim = [&](int i) { return RimPoint(u, v, radius, i, segments); };
  for (int i = 0; i < segments; ++i) {
    Vector3 r0 = rim(i), r1 = rim(i + 1);
    // The sum of the two rim offsets points through the middle of the side face. With only two
    // segments they would be opposite and cancel out.
    Vector3 out = (r0 + r1).Normalized();
    AddQuad(from + r0, to + r0, to + r1, from + r1, out);
    if (caps) {
      AddTriangle(to, to + r0, to + r1, axis);
      AddTriangle(from, from + r0, from + r1, -axis);
    }
  }
}

void MeshBuilder::AddCone(Vector3 base, Vector3 tip, float radius, int segments) {
  assert(segments >= 3 && "a cone needs at least 3 segments");
  const Vector3 axis = (tip - base).Normalized();
  Vector3 u, v;
  Perpendiculars(axis, u, v);
  auto rim = [&](int i) { return RimPoint(u, v, radius, i, segments); };
  for (int i = 0; i < segments; ++i) {
    Vector3 r0 = rim(i), r1 = rim(i + 1);
    // The rim edge's midpoint and the tip both lie in the side face, so crossing the line between
    // them with the edge gives its normal; the sign is then chosen to point away from the axis.
    Vector3 mid = base + (r0 + r1) * 0.5f;
    Vector3 out = Vector3::Cross(tip - mid, r1 - r0);  // the side face's normal, either way
    if (Vector3::Dot(out, r0 + r1) < 0) out = -out;
    AddTriangle(base + r0, tip, base + r1, out);
    AddTriangle(base, base + r0, base + r1, -axis);
  }
}

void MeshBuilder::AddSphere(Vector3 center, float radius, int rings, int segments, Vector3 scale,
                            float stretch) {
  assert(rings >= 2 && segments >= 3 && "a sphere needs 2 rings and 3 segments");
  assert((stretch <= 0 || rings % 2 == 0) && "a capsule needs an even ring count");
  // `lift` moves the upper half up and the lower half down by half the straight band.
  auto point = [&](int ring, int seg, float lift) {
    float lat = Mathf::Pi * static_cast<float>(ring) / static_cast<float>(rings);  // 0 at the top
    float lon = 2.0f * Mathf::Pi * static_cast<float>(seg) / static_cast<float>(segments);
    // Both poles exactly on the axis, so their rings close.
    const float across = ring == 0 || ring == rings ? 0.0f : std::sin(lat);
    const float up = ring == 0 ? 1.0f : ring == rings ? -1.0f : std::cos(lat);
    Vector3 p{across * std::cos(lon) * radius, up * radius, across * std::sin(lon) * radius};
    p = Vector3::Scale(p, scale);
    // Added after scaling, so `scale` leaves the height of the straight band alone.
    p.y += lift;
    return center + p;
  };
  const float half = std::max(stretch, 0.0f) * 0.5f;
  for (int r = 0; r < rings; ++r) {
    // With 4 rings, rows 0 and 1 rise and rows 2 and 3 sink. An odd count would have a row
    // straddling the equator and no place for the band.
    const float lift = 2 * r < rings ? half : -half;
    for (int s = 0; s < segments; ++s) {
      Vector3 a = point(r, s, lift), b = point(r, s + 1, lift), c = point(r + 1, s + 1, lift),
              d = point(r + 1, s, lift);
      // Taking the lift off again measures from the centre of this row's own half sphere.
      Vector3 out = (a + b + c + d) * 0.25f - center - Vector3(0, lift, 0);
      AddQuad(a, b, c, d, out);
    }
    if (half > 0 && 2 * (r + 1) == rings) {
      // The straight band of a capsule between its two half spheres.
      for (int s = 0; s < segments; ++s) {
        Vector3 a = point(r + 1, s, half), b = point(r + 1, s + 1, half);
        Vector3 c = point(r + 1, s + 1, -half), d = point(r + 1, s, -half);
        Vector3 out = (a + b) * 0.5f - center;
        out.y = 0;
        AddQuad(a, b, c, d, out);
      }
    }
  }
}

void MeshBuilder::AddRing(Vector3 center, float innerRadius, float outerRadius, int segments, Vector3 up) {
  assert(segments >= 3 && "a ring needs at least 3 segments");
  Vector3 u, v;
  Perpendiculars(up, u, v);
  auto at = [&](int i, float r) {
    float a = 2.0f * Mathf::Pi * static_cast<float>(i) / static_cast<float>(segments);
    return center + (u * std::cos(a) + v * std::sin(a)) * r;
  };
  for (int i = 0; i < segments; ++i) {
    if (innerRadius <= 0) {
      AddTriangle(center, at(i, outerRadius), at(i + 1, outerRadius), up);
    } else {
      AddQuad(at(i, innerRadius), at(i, outerRadius), at(i + 1, outerRadius), at(i + 1, innerRadius), up);
    }
  }
}

std::shared_ptr<Mesh> MeshBuilder::Build() {
  if (!mesh_->subMeshes.empty()) {
    SubMesh& last = mesh_->subMeshes.back();
    last.indexCount = static_cast<std::uint32_t>(mesh_->indices.size()) - last.indexStart;
  }
  if (!anyColor_) mesh_->colors.clear();
  for (size_t i = 0; i < glow_.size(); ++i) {
    if (glow_[i] <= 0) continue;
    // Without BeginSubMesh there is only slot 0 and no range to carry its glow, so one over all
    // indices is made. Otherwise each slot up to the current one has its range, and i stays in
    // bounds.
    if (mesh_->subMeshes.empty()) mesh_->subMeshes.push_back({0, static_cast<std::uint32_t>(mesh_->indices.size())});
    mesh_->subMeshes[i].glow = glow_[i];
  }
  mesh_->RecalculateBounds();
  // The move leaves mesh_ null, so a fresh mesh with the same name takes its place before another
  // face can be added.
  std::shared_ptr<Mesh> out = std::move(mesh_);
  mesh_ = std::make_shared<Mesh>();
  mesh_->name = out->name;
  anyColor_ = false;
  glow_.clear();
  slot_ = 0;
  return out;
}
