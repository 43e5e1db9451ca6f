// Walkable geometry of a scene: world-space triangles that the navmesh build reads. A scene
// builder adds one to each object whose surface people walk on (pavements, squares, crossings)
// or that blocks them (walls, benches, kiosks), then schedules the build
// (NavMeshSystem::AddBuildSteps).
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

class NavMeshSource : public Component {
 public:
  // An axis-aligned solid that cuts the mesh: nothing under, on or in it is walkable, and
  // walkers keep their radius away from it.
  struct Box {
    Vector3 center;
    Vector3 size;  // m, full extents
  };

  // World-space triangles, three indices each, either winding.
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  // Walkable triangles become mesh (only those flatter than the build's slope limit); the
  // triangles of an obstacle (false) are rasterised as solid and only block.
  bool walkable = true;
  int area = 0;  // area id the walkable triangles get [0..15]; area 0 is "Walkable"
  std::vector<Box> obstacles;

  // A quad a-b-c-d (in order round its edge) as two triangles.
  void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d);
  // A horizontal walkable rectangle centred on `center`, `sizeX` by `sizeZ` metres.
  void AddFloor(Vector3 center, float sizeX, float sizeZ);
  // A solid box that cuts the mesh (see Box).
  void AddObstacle(Vector3 center, Vector3 size) { obstacles.push_back({center, size}); }
};
