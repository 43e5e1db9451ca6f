// Physics queries for scripts: rays and line casts against a layer mask, the object under
// the pointer, and gravity. Casts never hit triggers.
#pragma once

#include <cstdint>

#include "platform/Math.h"
#include "platform/physics/Layers.h"
#include "platform/physics/RaycastHit.h"

class GameObject;
struct Ray;

class Physics {
 public:
  // The nearest solid collider on a layer of `layerMask` within `maxDistance` metres of
  // `origin` along `direction` (any length but zero). Fills `hit` when given. A zero
  // direction, a distance <= 0 or a value that is not finite hit nothing.
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                      std::uint32_t layerMask = Layers::kDefaultRaycastLayers,
                      RaycastHit* hit = nullptr);
  static bool Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask = Layers::kDefaultRaycastLayers,
                      RaycastHit* hit = nullptr);
  // The nearest solid collider on a layer of `layerMask` between two points; a segment of
  // no length hits nothing.
  static bool Linecast(Vector3 from, Vector3 to, std::uint32_t layerMask = Layers::kDefaultRaycastLayers,
                       RaycastHit* hit = nullptr);

  // The object whose collider lies under a window pixel (y down), seen through the camera
  // that draws now; null without a camera or a hit. The input system calls it for presses.
  static GameObject* PickObject(Vector2 windowPixel);

  static Vector3 Gravity();  // m/s²
  static void SetGravity(Vector3 g);
};
