/*
 * Appends flat shapes to the component's triangle lists, each quad as four new vertices and six
 * indices.
 */
#include "platform/navigation/NavMeshSource.h"

void NavMeshSource::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
  // Indices count from here: with 8 vertices present, the quad becomes 8, 9, 10 and 8, 10, 11.
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c, d});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void NavMeshSource::AddFloor(Vector3 center, float sizeX, float sizeZ) {
  const float hx = sizeX * 0.5f, hz = sizeZ * 0.5f;
  const float y = center.y;
  AddQuad({center.x - hx, y, center.z - hz}, {center.x - hx, y, center.z + hz},
          {center.x + hx, y, center.z + hz}, {center.x + hx, y, center.z - hz});
}
