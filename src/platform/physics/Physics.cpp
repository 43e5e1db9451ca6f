/*
 * Answers ray, line and pointer queries by turning each into a segment for
 * PhysicsWorld::CastSegment, which first applies queued collider and body changes. PickObject goes
 * through Raycast, so its reach ends at the camera's far plane.
 */
#include "platform/physics/Physics.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/Ray.h"

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                      RaycastHit* hit) {
  const Vector3 unit = direction.Normalized();
  // Written as a negation so that a NaN distance is refused too.
  if (unit.SqrMagnitude() == 0 || !(maxDistance > 0)) return false;
  // CastSegmentNow refuses a segment of infinite length, so the ray gets a finite one.
  if (std::isinf(maxDistance)) maxDistance = 1e6f;  // past any city
  return PhysicsWorld::Get().CastSegment(origin, origin + unit * maxDistance, layerMask, false, nullptr, hit);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask, RaycastHit* hit) {
  return Raycast(ray.origin, ray.direction, maxDistance, layerMask, hit);
}

bool Physics::Linecast(Vector3 from, Vector3 to, std::uint32_t layerMask, RaycastHit* hit) {
  return PhysicsWorld::Get().CastSegment(from, to, layerMask, false, nullptr, hit);
}

GameObject* Physics::PickObject(Vector2 windowPixel) {
  const Camera* camera = Camera::Current();
  if (!camera) return nullptr;
  const Vector2 screen = Camera::ScreenSize();
  // Flips y to point up: in a window 1080 high, pixel y 100 becomes 980.
  const Ray ray = camera->ScreenPointToRay({windowPixel.x, screen.y - windowPixel.y});
  RaycastHit hit;
  if (!Raycast(ray, camera->farClipPlane, Layers::kDefaultRaycastLayers, &hit)) return nullptr;
  return &hit.collider->GetGameObject();
}

Vector3 Physics::Gravity() { return PhysicsWorld::Get().Gravity(); }
void Physics::SetGravity(Vector3 g) { PhysicsWorld::Get().SetGravity(g); }
