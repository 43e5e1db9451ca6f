// Switches a scene's traffic on when its object is created and "Traffic" reads exactly 1; with
// any other value the traffic stays off and makes no car. The mission scene has one; the free
// drive's spawner switches its own traffic once its bus is made.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class TrafficSwitch : public Behaviour {
 public:
  Handle<GameObject> Traffic;  // the scene's traffic, left inactive until switched on

 protected:
  void Awake() override;
};
