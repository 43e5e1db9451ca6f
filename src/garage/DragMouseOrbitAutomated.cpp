#include "garage/DragMouseOrbitAutomated.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

float DragMouseOrbitAutomated::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  if (angle < min) return min;
  if (angle > max) return max;
  return angle;
}

void DragMouseOrbitAutomated::Start() {
  const Vector3 angles = GetTransform().EulerAngles();
  rotationYAxis = angles.y;
  rotationXAxis = angles.x;
  if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetFreezeRotation(true);
}

namespace {
// Eases `velocity` toward `target` at `rate` per second for `seconds` exactly, and returns how
// far it went on the way: the same sum whatever the frame the time is cut into.
float Ease(float& velocity, float target, float rate, float seconds) {
  const float keep = std::exp(-rate * seconds);
  const float travelled = target * seconds + (velocity - target) * (1.0f - keep) / rate;
  velocity = target + (velocity - target) * keep;
  return travelled;
}
}  // namespace

void DragMouseOrbitAutomated::LateUpdate() {
  GameObject* aim = target.Get();
  if (!aim) return;

  const float dt = Time::DeltaTime();
  if (Input::GetMouseButtonDown(0)) {
    dragging = true;  // the hand stops the turning; the press itself adds no movement
    velocityX = 0;
    velocityY = 0;
  } else if (Input::GetMouseButtonUp(0)) {
    dragging = false;  // lets go with the speed of the last drag, within the glide limit
    velocityX = std::clamp(velocityX, -maxGlideDegreesPerSecond, maxGlideDegreesPerSecond);
    velocityY = std::clamp(velocityY, -maxGlideDegreesPerSecond, maxGlideDegreesPerSecond);
  }
  if (dragging && Input::GetMouseButton(0)) {
    // The view follows the pointer; the speed is kept for the glide after the release.
    const float yaw = xSpeed * Input::GetAxis(AxisNames::MouseX) * 0.02f;
    const float pitch = ySpeed * Input::GetAxis(AxisNames::MouseY) * 0.02f;
    rotationYAxis += yaw;
    rotationXAxis -= pitch;
    if (dt > 0) {
      velocityX = yaw / dt;
      velocityY = pitch / dt;
    }
  } else if (dt > 0) {
    const float rate = std::max(smoothTime, 1e-3f);
    rotationYAxis += Ease(velocityX, isAuomated ? autoDegreesPerSecond : 0.0f, rate, dt);
    rotationXAxis -= Ease(velocityY, 0.0f, rate, dt);
  }
  rotationXAxis = ClampAngle(rotationXAxis, yMinLimit, yMaxLimit);
  const Quaternion rotation = Quaternion::Euler(rotationXAxis, rotationYAxis, 0);

  distance = std::clamp(distance - 5.0f * Input::GetAxis(AxisNames::MouseScrollWheel), distanceMin, distanceMax);

  // Blocked view: the line from the target to where the camera stood last frame. The pull is
  // not clamped to distanceMin in this frame (the next zoom step does that), but it stops
  // short of the target: a zoom in this frame can leave the distance below the hit's, and
  // the plain difference would then put the camera on the far side, looking back through
  // the target.
  const Vector3 targetPosition = aim->GetTransform().Position();
  RaycastHit hit;
  if (Layermask != 0 && Physics::Linecast(targetPosition, GetTransform().Position(), Layermask, &hit)) {
    distance = std::max(distance - hit.distance, kClosestPull);
  }

  const Vector3 position = targetPosition + rotation * Vector3(0, 0, -distance);
  GetTransform().SetRotation(rotation);
  GetTransform().SetPosition(position);
}
