/*
 * Enabling records each widget's resting size, updates scale from those records, and disabling
 * puts them back. The restore matters for the next enabling, which would otherwise record a
 * swollen size as the resting one.
 */
#include "missionmap/NewMissionPulse.h"

#include <cmath>

#include "platform/Time.h"

void NewMissionPulse::OnEnable() {
  phaseSeconds_ = 0;
  rest_.clear();
  for (Widget* w : GetGameObject().GetComponentsInChildren<Widget>(true)) rest_.push_back({Handle<Widget>(w), w->Size()});
}

void NewMissionPulse::OnDisable() {
  // A locked or completed face sits still at its laid-out size.
  for (const Rest& r : rest_) {
    if (Widget* w = r.widget.Get()) w->SetSize(r.size);
  }
}

void NewMissionPulse::Update() {
  if (PeriodSeconds <= 0) return;
  phaseSeconds_ = std::fmod(phaseSeconds_ + Time::DeltaTime(), PeriodSeconds);
  // Runs smoothly from 0 to 1 and back: with a period of 1.2, 0.3 s gives 0.5 and 0.6 s gives 1,
  // which at the default amount is 1.08 times the resting size.
  const float swell = 0.5f - 0.5f * std::cos(2.0f * Mathf::Pi * phaseSeconds_ / PeriodSeconds);
  for (const Rest& r : rest_) {
    if (Widget* w = r.widget.Get()) w->SetSize(r.size * (1.0f + Amount * swell));
  }
}
