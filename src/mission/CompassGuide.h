// Points the HUD compass at the target beacon while it shows (the next stop's zone, then the
// finish), from the bus; while passengers board and after the run the compass has no target.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class Compass;
class TargetBeacon;

class CompassGuide : public Behaviour {
 public:
  Handle<Compass> compass;
  Handle<TargetBeacon> beacon;

 protected:
  void LateUpdate() override;
};
