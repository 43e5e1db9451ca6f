/*
 * Blends the poses things are drawn at between fixed steps. Capture advances the step counter and,
 * through Remember, shifts an entry's current pose into previous; PoseFor finds the entry and
 * Between blends the two. Renderers and followed bodies sit in separate maps keyed by raw address,
 * so a life token in the entry tells a new object from a dead one at the same address.
 */
#include "render/logic/PoseInterpolator.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/rendering/FigureRenderer.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"

namespace {
constexpr std::uint64_t kLookForVehiclesEvery = 25;  // steps: half a second
}  // namespace

Pose Pose::Of(const Transform& t) { return {t.Position(), t.Rotation(), t.LossyScale()}; }

Pose Pose::Lerp(const Pose& a, const Pose& b, float t) {
  return {Vector3::Lerp(a.position, b.position, t), Quaternion::Slerp(a.rotation, b.rotation, t),
          Vector3::Lerp(a.scale, b.scale, t)};
}

// Takes the point into the body's own frame, then out again from the drawn pose. With no rotation,
// actual at x = 10 and drawn at x = 9, a point at x = 12 lands at x = 11.
Vector3 Pose::Carry(const Pose& actual, const Pose& drawn, Vector3 point) {
  return drawn.position + drawn.rotation * (actual.rotation.Inverse() * (point - actual.position));
}

Quaternion Pose::Carry(const Pose& actual, const Pose& drawn, Quaternion rotation) {
  return drawn.rotation * (actual.rotation.Inverse() * rotation);
}

void PoseInterpolator::FixedStep(float stepSeconds) {
  (void)stepSeconds;
  Capture();
}

void PoseInterpolator::Remember(Entry& e, const Pose& now, const std::weak_ptr<void>& token, bool added) {
  // Something new, freed and replaced at this address, or that missed a step (hidden, then
  // shown somewhere else) starts from where it is.
  if (added || e.token.expired() || e.step + 1 != step_) {
    e.token = token;
    // Equal poses make any blend return this one, so nothing slides in from a stale position.
    e.previous = now;
  } else {
    e.previous = e.current;
  }
  e.current = now;
  e.step = step_;
}

void PoseInterpolator::Capture() {
  ++step_;
  for (const MeshRenderer* r : MeshRenderer::Enabled()) {
    auto [it, added] = poses_.try_emplace(r);
    Remember(it->second, Pose::Of(r->GetTransform()), r->LifeToken(), added);
  }
  // The counter was raised just above, so the very first Capture looks, then steps 26, 51 and so
  // on.
  if (step_ % kLookForVehiclesEvery == 1) {
    vehicles_.clear();
    Engine::Current().ForEachLiveObject([this](GameObject& o) {
      if (VehicleController* v = o.GetComponent<VehicleController>()) vehicles_.emplace_back(v);
      return true;
    });
  }
  auto follow = [this](const GameObject& o) {
    auto [it, added] = bodies_.try_emplace(&o);
    Remember(it->second, Pose::Of(o.GetTransform()), o.LifeToken(), added);
  };
  for (const Handle<VehicleController>& h : vehicles_) {
    const VehicleController* v = h.Get();
    if (v && v->IsActiveAndEnabled()) follow(v->GetGameObject());
  }
  for (const FigureRenderer* f : FigureRenderer::Enabled()) follow(f->GetGameObject());
}

Pose PoseInterpolator::Between(const Entry* e, const Pose& now, float stepFraction) {
  // The comparison is exact: any change since the last Capture means the stored pair no longer
  // describes the object, so its live pose wins.
  if (!e || e->token.expired() || !(e->current == now)) return now;
  return Pose::Lerp(e->previous, e->current, stepFraction);
}

Pose PoseInterpolator::PoseFor(const MeshRenderer& renderer, float stepFraction) const {
  auto it = poses_.find(&renderer);
  return Between(it == poses_.end() ? nullptr : &it->second, Pose::Of(renderer.GetTransform()), stepFraction);
}

Pose PoseInterpolator::PoseFor(const GameObject& body, float stepFraction) const {
  auto it = bodies_.find(&body);
  return Between(it == bodies_.end() ? nullptr : &it->second, Pose::Of(body.GetTransform()), stepFraction);
}

void PoseInterpolator::Prune() {
  auto prune = [this](auto& map) {
    for (auto it = map.begin(); it != map.end();) {
      // An entry last seen in step 100 goes once step 151 is reached. Adding to the stored step
      // avoids an unsigned wrap below zero in the first 50 steps.
      if (it->second.token.expired() || it->second.step + 50 < step_) {
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  };
  prune(poses_);
  prune(bodies_);
}
