// What OnCollisionEnter receives: the other side of a contact that has just begun.
#pragma once

#include <string>

#include "platform/Math.h"

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
  Collider* collider = nullptr;      // the other side's collider; never null when delivered
  Rigidbody* rigidbody = nullptr;    // the body that collider belongs to, or null for a static one
  GameObject* gameObject = nullptr;  // the body's object, else the collider's own object
  Vector3 point;                     // a contact point, world metres
  Vector3 normal;                    // unit, from the other side towards this one
  // The other side's velocity minus this side's, taken before the step that made the
  // contact, m/s: its length is the impact speed.
  Vector3 relativeVelocity;

  // The tag of the other side's object (the body's object when it has one).
  const std::string& Tag() const;
};
