#include "garage/DragMouseOrbitAutomated.h"

#include <algorithm>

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

void DragMouseOrbitAutomated::LateUpdate() {
  GameObject* aim = target.Get();
  if (!aim) return;

  if (Input::GetMouseButtonDown(0)) {
    dragging = true;  // the press itself adds no movement
  } else if (Input::GetMouseButtonUp(0)) {
    dragging = false;
  } else if (Input::GetMouseButton(0) && dragging) {
    velocityX += xSpeed * Input::GetAxis("Mouse X") * distance * 0.02f;
    velocityY += ySpeed * Input::GetAxis("Mouse Y") * 0.02f;
  }
  if (isAuomated && !dragging) velocityX += xSpeed * 0.005f * distance * 0.02f;

  rotationYAxis += velocityX;
  rotationXAxis -= velocityY;
  rotationXAxis = ClampAngle(rotationXAxis, yMinLimit, yMaxLimit);
  const Quaternion rotation = Quaternion::Euler(rotationXAxis, rotationYAxis, 0);

  distance = std::clamp(distance - 5.0f * Input::GetAxis("Mouse ScrollWheel"), distanceMin, distanceMax);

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

  const float t = std::min(1.0f, Time::DeltaTime() * smoothTime);
  velocityX *= 1.0f - t;
  velocityY *= 1.0f - t;
}
