// What a ray or line cast found: the nearest collider it met.
#pragma once

#include "platform/Math.h"

class Collider;
class Rigidbody;

struct RaycastHit {
  Collider* collider = nullptr;    // the collider hit
  Rigidbody* rigidbody = nullptr;  // its body, or null for a static collider
  Vector3 point;                   // world metres
  Vector3 normal;                  // unit, the surface's outward normal at `point`
  float distance = 0;              // metres from the cast's start to `point`
};
