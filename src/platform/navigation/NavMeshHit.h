// The answer of a nearest-point query on the navmesh: plain data.
#pragma once

#include <limits>

#include "platform/Math.h"

struct NavMeshHit {
  // The point on the mesh; (inf, inf, inf) when nothing was found, as scripts expect.
  Vector3 position{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity()};
  float distance = std::numeric_limits<float>::infinity();  // m, from the query point
  int area = -1;    // area of the polygon hit [0..15], -1 when nothing was found
  bool hit = false;
};
