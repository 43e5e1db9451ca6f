// A parking zone at a bus stop: hold the bus inside until the ring fills; the stop is
// recorded as served and its passengers walk to the bus, which stays free to move.
#pragma once

#include "platform/Behaviour.h"

class ParkingPoint : public Behaviour {
 protected:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};
