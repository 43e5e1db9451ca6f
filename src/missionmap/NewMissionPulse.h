// The animation of the next mission's button on the mission map: a slow swell of its size.
// Every widget of its object and below it (the button and its face) swells together. The mission map turns
// it on and off through the component's enabled flag.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Widget.h"

class NewMissionPulse : public Behaviour {
 public:
  float PeriodSeconds = 1.2f;  // one swell and back [Limit: > 0]
  float Amount = 0.08f;        // extra size at the peak, as a fraction of the resting size [0, 1]

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Rest {
    Handle<Widget> widget;
    Vector2 size;
  };
  std::vector<Rest> rest_;
  float phaseSeconds_ = 0;
};
