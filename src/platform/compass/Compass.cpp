/*
 * Each refresh starts from an empty reading and fills in the camera part, then the target part, so
 * an early return leaves the later fields at their defaults. LateUpdate first replaces a missing
 * camera or target from its source, then refreshes. Angles all pass through HeadingOf or Wrap360,
 * which keep them in one range.
 */
#include "platform/compass/Compass.h"

#include <cmath>

#include "platform/GameObject.h"

namespace {
float Wrap360(float deg) {
  float d = std::fmod(deg, 360.0f);
  if (d < 0) d += 360.0f;
  // A tiny negative such as -1e-6 plus 360 rounds to 360 in a float, which would leave the
  // half-open range.
  return d >= 360.0f ? 0.0f : d;
}
}  // namespace

float Compass::HeadingOf(Vector3 direction, float fallback) {
  if (direction.x * direction.x + direction.z * direction.z < 1e-10f) return fallback;
  return Wrap360(std::atan2(direction.x, direction.z) * Mathf::Rad2Deg);
}

void Compass::TakeCamera() { camera_ = cameraSource ? cameraSource() : Handle<GameObject>(); }

void Compass::Start() {
  TakeCamera();
  Refresh();
}

// LateUpdate keeps a camera that still exists, so switching to another needs this call.
void Compass::ReInit() { TakeCamera(); }

void Compass::LateUpdate() {
  if (!camera_) TakeCamera();
  if (!target && targetSource) target = targetSource();
  Refresh();
}

void Compass::Refresh() {
  reading_ = CompassReading{};
  GameObject* cam = camera_.Get();
  if (!cam) return;  // no camera this frame: nothing to show, look again next frame
  const Transform& t = cam->GetTransform();
  reading_.hasCamera = true;
  reading_.cameraPosition = t.Position();
  // Looking straight down the forward has no heading; the top of the screen (up) does.
  reading_.headingDegrees = HeadingOf(t.Forward(), HeadingOf(t.Up()));

  GameObject* goal = target.Get();
  if (!goal) return;
  const GameObject* from = origin.Get();
  const Vector3 start = from ? from->GetTransform().Position() : reading_.cameraPosition;
  const Vector3 to = goal->GetTransform().Position();
  const Vector3 flat(to.x - start.x, 0, to.z - start.z);
  reading_.hasTarget = true;
  reading_.targetPosition = to;
  reading_.distanceMetres = flat.Magnitude();
  reading_.bearingDegrees = HeadingOf(flat, reading_.headingDegrees);
  // Heading 350 and bearing 10 give -340, wrapped to 20; heading 10 and bearing 350 give 340, then
  // -20.
  float rel = Wrap360(reading_.bearingDegrees - reading_.headingDegrees);
  reading_.relativeDegrees = rel > 180.0f ? rel - 360.0f : rel;
}
