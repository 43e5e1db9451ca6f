#include "platform/vehicle/VehicleRecovery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace {

// A lane that faces straight away from where the driver is headed must be this much nearer to
// win (about the width of a street, so the other side of the same street is taken instead); one
// that runs across that way, half as much.
constexpr float kWrongWayPenaltyM = 15.0f;

Vector3 Level(Vector3 v) { return {v.x, 0, v.z}; }

std::string Where(Vector3 p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return text;
}

}  // namespace

std::optional<VehicleRecovery::LanePose> VehicleRecovery::NearestLane(Vector3 position, Vector3 forward) const {
  std::optional<LanePose> best;
  float bestScore = 0;
  const Vector3 p = Level(position);
  const Vector3 facing = Level(forward).Normalized();
  for (const LaneSegment& lane : Lanes) {
    const Vector3 a = Level(lane.from), b = Level(lane.to);
    const Vector3 ab = b - a;
    const float length2 = Vector3::Dot(ab, ab);
    if (!(length2 > 1e-6f)) continue;
    const float t = std::clamp(Vector3::Dot(p - a, ab) / length2, 0.0f, 1.0f);
    const Vector3 q = a + ab * t;
    const Vector3 dir = ab.Normalized();
    float score = Vector3::Distance(p, q);
    // Which way is right: toward the target along the street, or the way the vehicle faced.
    const Vector3 want = Towards ? Level(*Towards - q) : facing;
    if (want.SqrMagnitude() > 1e-6f) score += kWrongWayPenaltyM * (1.0f - Vector3::Dot(dir, want.Normalized())) * 0.5f;
    if (!best || score < bestScore) {
      bestScore = score;
      best = LanePose{Vector3::Lerp(lane.from, lane.to, t), dir};
    }
  }
  return best;
}

bool VehicleRecovery::Reset(const std::string& why) {
  Rigidbody* body = GetComponent<Rigidbody>();
  if (body && body->IsKinematic()) return false;
  Transform& t = GetTransform();
  const Vector3 was = t.Position();
  const std::optional<LanePose> pose = NearestLane(was, t.Forward());
  if (!pose) return false;
  t.SetPosition(pose->position + Vector3::Up() * LiftM);
  t.SetRotation(Quaternion::LookRotation(pose->forward));
  if (body) {
    body->SetVelocity(Vector3::Zero());
    body->SetAngularVelocity(Vector3::Zero());
  }
  ++resets_;
  stuck_ = false;
  stuckSeconds_ = 0;
  stuckFrom_ = t.Position();
  lostSeconds_ = 0;
  for (ChaseCamera* camera : Object::FindObjectsOfType<ChaseCamera>()) {
    if (camera->Target.Get() == &GetGameObject()) camera->Snap();
  }
  Debug::Log("vehicle: " + GetGameObject().Name() + " " + why + " at " + Where(was) + "; put back on the lane at " +
             Where(pose->position));
  return true;
}

bool VehicleRecovery::Lost(Vector3 p) const {
  return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || p.x < AreaMin.x || p.x > AreaMax.x ||
         p.z < AreaMin.z || p.z > AreaMax.z || p.y < AreaMin.y;
}

void VehicleRecovery::Update() {
  const float dt = Time::DeltaTime();
  if (dt <= 0) return;  // paused
  const Vector3 p = GetTransform().Position();
  if (Lost(p)) {
    lostSeconds_ += dt;
    if (lostSeconds_ >= kLostSeconds) {
      // A position that is not even finite cannot name a nearest lane: start from the middle.
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        GetTransform().SetPosition((AreaMin + AreaMax) * 0.5f);
      }
      Reset(p.y < AreaMin.y ? "dropped under the streets" : "left the streets");
    }
    return;
  }
  lostSeconds_ = 0;

  const VehicleController* vehicle = GetComponent<VehicleController>();
  const float pedal = vehicle ? std::abs(vehicle->CurrentInput().throttle) : 0.0f;
  if (Vector3::Distance(Level(p), Level(stuckFrom_)) >= kStuckMetres) {
    stuckFrom_ = p;
    stuckSeconds_ = 0;
    stuck_ = false;
  } else if (pedal >= kPedalHeld) {
    stuckSeconds_ += dt;
    if (stuckSeconds_ >= kStuckSeconds) stuck_ = true;
  }
}
