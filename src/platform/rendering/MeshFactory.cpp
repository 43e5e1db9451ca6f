/*
 * Makes each stock shape as a new mesh. Most functions drive a local MeshBuilder and return its
 * Build result, which gives flat faces with unshared corners; QuadGrid fills the mesh arrays
 * directly so neighbouring cells share corners, and Plane is its one-cell case. Origins differ by
 * shape: cylinders are centred on it, cones stand on it and limbs hang from it.
 */
#include "platform/rendering/MeshFactory.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/rendering/MeshBuilder.h"

namespace MeshFactory {

namespace {
constexpr Vector3 kUp = Vector3::Up();
}  // namespace

std::shared_ptr<Mesh> Box(Vector3 size) {
  MeshBuilder b("Box");
  b.AddBox(Vector3::Zero(), size);
  return b.Build();
}

std::shared_ptr<Mesh> Plane(float width, float depth) { return QuadGrid(width, depth, 1, 1); }

std::shared_ptr<Mesh> QuadGrid(float width, float depth, int cellsX, int cellsZ) {
  assert(cellsX >= 1 && cellsZ >= 1 && "a grid needs at least one cell");
  auto mesh = std::make_shared<Mesh>();
  mesh->name = cellsX == 1 && cellsZ == 1 ? "Plane" : "QuadGrid";
  const float x0 = -width * 0.5f, z0 = -depth * 0.5f;
  const float dx = width / static_cast<float>(cellsX), dz = depth / static_cast<float>(cellsZ);
  // Shared corners: the grid is flat, so one normal serves every face.
  for (int z = 0; z <= cellsZ; ++z) {
    for (int x = 0; x <= cellsX; ++x) {
      mesh->vertices.push_back({x0 + dx * static_cast<float>(x), 0, z0 + dz * static_cast<float>(z)});
      mesh->normals.push_back(kUp);
      // Texture coordinates count cells, so each cell spans one unit both ways.
      mesh->uv.push_back({static_cast<float>(x), static_cast<float>(z)});
    }
  }
  const auto row = static_cast<std::uint32_t>(cellsX + 1);
  for (int z = 0; z < cellsZ; ++z) {
    for (int x = 0; x < cellsX; ++x) {
      // For cellsX = 2 a row holds 3 corners, so cell (1, 0) has a = 1, b = 4, c = 5 and d = 2.
      const std::uint32_t a = static_cast<std::uint32_t>(z) * row + static_cast<std::uint32_t>(x);
      const std::uint32_t b = a + row, c = a + row + 1, d = a + 1;
      // Clockwise seen from above: near-left, far-left, far-right, near-right.
      mesh->indices.insert(mesh->indices.end(), {a, b, c, a, c, d});
    }
  }
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
  MeshBuilder b("Cylinder");
  b.AddCylinder({0, -height * 0.5f, 0}, {0, height * 0.5f, 0}, radius, segments);
  return b.Build();
}

std::shared_ptr<Mesh> Cone(float radius, float height, int segments) {
  MeshBuilder b("Cone");
  b.AddCone(Vector3::Zero(), {0, height, 0}, radius, segments);
  return b.Build();
}

std::shared_ptr<Mesh> Sphere(float radius, int rings, int segments) {
  MeshBuilder b("Sphere");
  b.AddSphere(Vector3::Zero(), radius, rings, segments);
  return b.Build();
}

std::shared_ptr<Mesh> Capsule(float radius, float height, int segments) {
  MeshBuilder b("Capsule");
  // AddSphere needs an even ring count to split at the equator, so odd values round down: 14
  // segments give 7, then 6. A height of 1.8 with radius 0.3 leaves a 1.2 band between the caps; a
  // height under the diameter gives a plain sphere.
  const int rings = std::max(4, segments / 2) / 2 * 2;
  b.AddSphere(Vector3::Zero(), radius, rings, segments, Vector3::One(), std::max(0.0f, height - 2 * radius));
  return b.Build();
}

std::shared_ptr<Mesh> Ring(float innerRadius, float outerRadius, int segments) {
  MeshBuilder b(innerRadius > 0 ? "Ring" : "Disc");
  b.AddRing(Vector3::Zero(), innerRadius, outerRadius, segments);
  return b.Build();
}

std::shared_ptr<Mesh> RingArc(float innerRadius, float outerRadius, float fraction, int segments) {
  assert(segments >= 3 && "a ring needs at least 3 segments");
  MeshBuilder b("RingArc");
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  auto at = [](float turn, float r) {
    const float a = 2.0f * Mathf::Pi * turn;
    return Vector3(std::sin(a), 0, std::cos(a)) * r;  // 0: straight ahead; a quarter: to the right
  };
  const float step = 1.0f / static_cast<float>(segments);
  // The margin keeps rounding in t from adding a sliver at the end. A fraction of 0.3 with 8
  // segments makes pieces 0 to 0.125, 0.125 to 0.25 and a short 0.25 to 0.3; a fraction of 0 makes
  // no faces.
  for (float t = 0; t < fraction - 1e-6f; t += step) {
    const float e = std::min(t + step, fraction);
    b.AddQuad(at(t, innerRadius), at(t, outerRadius), at(e, outerRadius), at(e, innerRadius), kUp);
  }
  return b.Build();
}

std::shared_ptr<Mesh> Wheel(float radius, float width, int segments) {
  MeshBuilder b("Wheel");
  const float h = width * 0.5f;
  b.AddCylinder({-h, 0, 0}, {h, 0, 0}, radius, segments);
  // Slot 0 is the tyre cylinder; the rims and spokes from here on share slot 1, so they can take
  // another material.
  b.BeginSubMesh();
  // Rims stand a little proud of the tyre wall on both sides.
  b.AddCylinder({h - 0.01f, 0, 0}, {h + 0.02f, 0, 0}, radius * 0.6f, segments);
  b.AddCylinder({-h - 0.02f, 0, 0}, {-h + 0.01f, 0, 0}, radius * 0.6f, segments);
  // Spokes: flat bars across the outer rims, so a turning wheel shows it turns.
  for (float side : {1.0f, -1.0f}) {
    // The bars begin at h + 0.02, just where the rim ends, and reach 0.55 of the radius from the
    // axle, against the rim's 0.6.
    b.AddBox({side * (h + 0.03f), 0, 0}, {0.02f, radius * 1.1f, radius * 0.16f});
    b.AddBox({side * (h + 0.03f), 0, 0}, {0.02f, radius * 0.16f, radius * 1.1f});
  }
  return b.Build();
}

std::shared_ptr<Mesh> Head(float radius) {
  MeshBuilder b("Head");
  // Raised by its radius so the lowest point sits at the origin.
  b.AddSphere({0, radius, 0}, radius, 6, 8, {0.9f, 1.0f, 0.95f});
  return b.Build();
}

std::shared_ptr<Mesh> Torso(float width, float height, float depth) {
  MeshBuilder b("Torso");
  // Narrower at the hips than at the shoulders.
  b.AddBox({0, height * 0.25f, 0}, {width * 0.85f, height * 0.5f, depth});
  b.AddBox({0, height * 0.75f, 0}, {width, height * 0.5f, depth * 1.05f});
  return b.Build();
}

std::shared_ptr<Mesh> Limb(float length, float radius) {
  MeshBuilder b("Limb");
  // Length 0.8 and radius 0.1 give a 0.6 band, so the limb runs from y = 0 to -0.8 and turning it
  // about its origin swings it from the top end.
  b.AddSphere({0, -length * 0.5f, 0}, radius, 4, 8, Vector3::One(), std::max(0.0f, length - 2 * radius));
  return b.Build();
}

}  // namespace MeshFactory
