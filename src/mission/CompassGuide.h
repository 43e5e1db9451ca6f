// Points the HUD compass at the mission's next target: the stop's beacon until the passengers
// are in, then the finish zone.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class Compass;

class CompassGuide : public Behaviour {
 public:
  Handle<Compass> compass;

 protected:
  void Update() override;
};
