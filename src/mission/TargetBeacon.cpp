/*
 * Runs after the frame's updates and mirrors the published mission status: it decides visibility
 * first, and only while shown does it move to the target, retint and animate the chevron. The tint
 * is cached by target index, so materials are touched only when the target changes.
 */
#include "mission/TargetBeacon.h"

#include <cmath>

#include "game/MissionStatus.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/rendering/Material.h"

void TargetBeacon::LateUpdate() {
  const MissionStatus& status = MissionStatus::Current();
  showing_ = ShowsFor(status);
  if (GameObject* look = Look.Get(); look && look->ActiveSelf() != showing_) look->SetActive(showing_);
  if (!showing_) return;

  GetTransform().SetPosition(status.target);
  const int target = TargetColors::TargetStop(status);
  // tintedFor_ starts at -2, which is neither the finish (-1) nor a stop index, so the first
  // target shown gets its tint.
  if (target != tintedFor_) {
    tintedFor_ = target;
    Tint(Colors.ForStop(target));
  }
  if (GameObject* chevron = Chevron.Get()) {
    // The remainder is taken in double before narrowing, so the bob stays smooth as game time
    // grows. At 2.0 s with a 1.6 s bob, phase is 0.4 / 1.6 = 0.25, the sine is 1 and the chevron
    // peaks at 9.6.
    const float phase = static_cast<float>(std::fmod(Time::GameTime(), static_cast<double>(BobSeconds))) / BobSeconds;
    spinDegrees_ = std::fmod(spinDegrees_ + SpinDegreesPerSecond * Time::DeltaTime(), 360.0f);
    chevron->GetTransform().SetLocalPosition({0, ChevronHeightMetres + BobMetres * std::sin(phase * 2.0f * Mathf::Pi), 0});
    chevron->GetTransform().SetLocalRotation(Quaternion::Euler({0, spinDegrees_, 0}));
  }
}

bool TargetBeacon::ShowsFor(const MissionStatus& status) {
  return status.phase == MissionStatus::Phase::Driving && status.hasTarget && !status.called;
}

void TargetBeacon::Tint(Color c) {
  for (const std::shared_ptr<Material>& m : Tinted) {
    if (!m) continue;
    m->SetColor({c.r, c.g, c.b, m->GetColor().a});
    m->SetColor("_EmissionColor", {c.r, c.g, c.b, 1});
  }
}
