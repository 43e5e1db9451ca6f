/*
 * Moves a linear openness toward the requested end each frame and places the leaves from its eased
 * value, so a reversal midway continues without a jump.
 */
#include "platform/vehicle/VehicleDoors.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Time.h"

Vector3 VehicleDoors::EntranceWorld() const { return GetTransform().TransformPoint(Entrance); }

void VehicleDoors::Update() {
  // Zero or negative OpenSeconds finishes the move in one frame.
  const float step = OpenSeconds > 0 ? Time::DeltaTime() / OpenSeconds : 1.0f;
  const float before = openness_;
  openness_ = std::clamp(openness_ + (open_ ? step : -step), 0.0f, 1.0f);
  // The clamp lands exactly on 0 or 1, so resting doors stop here and their leaves are not
  // rewritten.
  if (openness_ == before) return;
  // Straight from the closed place to the open one, easing in and out (smoothstep).
  const float t = openness_ * openness_ * (3 - 2 * openness_);
  for (const Leaf& leaf : Leaves) {
    GameObject* o = leaf.object.Get();
    if (!o) continue;
    o->GetTransform().SetLocalPosition(Vector3::Lerp(leaf.closed, leaf.open, t));
  }
}
