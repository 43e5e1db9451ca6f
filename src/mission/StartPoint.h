// The boarding zone of a bus stop: hold the bus inside until the ring fills, then the camera
// cuts to the stop, the bus is frozen and the passengers walk to it.
#pragma once

#include "platform/Behaviour.h"

class StartPoint : public Behaviour {
 public:
  bool isComplete = false;  // from completion until the bus leaves the zone

 protected:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};
