// The boarding zone of a bus stop: hold the bus inside until the ring fills, then the camera
// cuts to the stop, the bus is frozen and the passengers walk to it.
#pragma once

#include "mission/ZonePoint.h"

class StartPoint : public ZonePoint {
 public:
  bool isComplete = false;  // from completion until the bus leaves the zone

 protected:
  void OnBusStay(Collider& bus) override;
  void OnBusLeft() override;
};
