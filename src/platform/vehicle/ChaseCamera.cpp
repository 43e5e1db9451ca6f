/*
 * Moves the camera from LateUpdate: it finds a target, jumps to it on the first update after
 * enabling or finding one, and eases from then on. In the chase view the eased point, not just the
 * resting one, is tested against buildings. The cab view is fixed to the vehicle and skips both
 * easing and test.
 */
#include "platform/vehicle/ChaseCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/Time.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle/VehicleController.h"

namespace {
constexpr float kClearance = 0.6f;  // metres kept in front of a building's face
}

void ChaseCamera::OnEnable() { snapped_ = false; }

bool ChaseCamera::FindTarget() {
  if (Target) return true;
  if (VehicleController* v = Object::FindObjectOfType<VehicleController>()) {
    Target = v->GetGameObject();
    snapped_ = false;
  }
  return static_cast<bool>(Target);
}

Vector3 ChaseCamera::Desired(const Transform& t) const {
  if (view == View::Cab) return t.TransformPoint({0, Height * 0.45f, Distance * 0.38f});
  // Behind along the heading on the ground plane, so a pitching bus does not swing the view.
  Vector3 back = t.Forward();
  back.y = 0;
  // A nearly vertical heading has no ground direction to normalise, so world forward stands in.
  back = back.SqrMagnitude() > 1e-6f ? back.Normalized() : Vector3::Forward();
  return t.Position() - back * Distance + Vector3::Up() * Height;
}

Vector3 ChaseCamera::KeepClear(Vector3 look, Vector3 want) const {
  RaycastHit hit;
  if (!Physics::Linecast(look, want, Layers::Mask(Layers::kBuildings), &hit)) return want;
  const Vector3 dir = (want - look).Normalized();
  // A wall 10 m from the look point puts the camera at 9.4 m; the 0.5 m floor keeps it from
  // reaching or passing the look point itself.
  const float d = std::max(0.5f, hit.distance - kClearance);
  return look + dir * d;
}

void ChaseCamera::Snap() {
  if (!FindTarget()) return;
  const Transform& t = Target->GetTransform();
  const Vector3 look = t.Position() + Vector3::Up() * LookHeight;
  GetTransform().SetPosition(view == View::Cab ? Desired(t) : KeepClear(look, Desired(t)));
  GetTransform().LookAt(view == View::Cab ? t.TransformPoint({0, Height * 0.4f, Distance}) : look);
  snapped_ = true;
}

void ChaseCamera::LateUpdate() {
  if (!FindTarget()) return;
  if (!snapped_) {
    Snap();
    return;
  }
  const Transform& t = Target->GetTransform();
  const Vector3 look = t.Position() + Vector3::Up() * LookHeight;
  if (view == View::Cab) {
    GetTransform().SetPosition(Desired(t));
    GetTransform().LookAt(t.TransformPoint({0, Height * 0.4f, Distance}));
    return;
  }
  const float dt = Time::DeltaTime();
  // The exponential keeps the easing independent of frame rate: at Follow = 4 and 60 frames a
  // second k is about 0.064, and towards a resting target two half steps close the same gap as one
  // whole step.
  const float k = 1.0f - std::exp(-Follow * dt);
  Vector3 p = GetTransform().Position();
  p = p + (Desired(t) - p) * k;
  GetTransform().SetPosition(KeepClear(look, p));
  GetTransform().LookAt(look);
}
