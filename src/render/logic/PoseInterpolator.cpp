#include "render/logic/PoseInterpolator.h"

#include "platform/Transform.h"
#include "platform/rendering/MeshRenderer.h"

Pose Pose::Of(const Transform& t) { return {t.Position(), t.Rotation(), t.LossyScale()}; }

Pose Pose::Lerp(const Pose& a, const Pose& b, float t) {
  return {Vector3::Lerp(a.position, b.position, t), Quaternion::Slerp(a.rotation, b.rotation, t),
          Vector3::Lerp(a.scale, b.scale, t)};
}

void PoseInterpolator::FixedStep(float stepSeconds) {
  (void)stepSeconds;
  Capture();
}

void PoseInterpolator::Capture() {
  ++step_;
  for (const MeshRenderer* r : MeshRenderer::Enabled()) {
    const Pose now = Pose::Of(r->GetTransform());
    auto [it, added] = poses_.try_emplace(r);
    Entry& e = it->second;
    // A renderer that is new, was freed and replaced at this address, or missed a step
    // (hidden, then shown somewhere else) starts from where it is.
    if (added || e.token.expired() || e.step + 1 != step_) {
      e.token = r->LifeToken();
      e.previous = now;
    } else {
      e.previous = e.current;
    }
    e.current = now;
    e.step = step_;
  }
}

Pose PoseInterpolator::PoseFor(const MeshRenderer& renderer, float stepFraction) const {
  const Pose now = Pose::Of(renderer.GetTransform());
  auto it = poses_.find(&renderer);
  if (it == poses_.end() || it->second.token.expired() || !(it->second.current == now)) return now;
  return Pose::Lerp(it->second.previous, it->second.current, stepFraction);
}

void PoseInterpolator::Prune() {
  for (auto it = poses_.begin(); it != poses_.end();) {
    if (it->second.token.expired() || it->second.step + 50 < step_) {
      it = poses_.erase(it);
    } else {
      ++it;
    }
  }
}
