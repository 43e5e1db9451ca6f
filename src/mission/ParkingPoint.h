// A parking zone at a bus stop: hold the bus inside until the ring fills; the stop is
// recorded as served and its passengers walk to the bus, which stays free to move.
#pragma once

#include "mission/ZonePoint.h"

class ParkingPoint : public ZonePoint {
 protected:
  void OnBusStay(Collider& bus) override;
};
