// A half-line in world space: what the pointer casts into the scene.
#pragma once

#include "platform/Math.h"

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};
