// What every zone the bus fills by standing in it shares (StartPoint, ParkingPoint,
// FinishPoint): only the bus's tagged body counts; it entering shows the progress ring empty
// and starts the zone's sound, it leaving empties and hides the ring and stops the sound
// (ZoneRing). What a stay fills and what a full ring does is each zone's own.
#pragma once

#include "platform/Behaviour.h"

class ZonePoint : public Behaviour {
 protected:
  // Each stay notification of the bus's body, one a physics step.
  virtual void OnBusStay(Collider& bus) = 0;
  // After the ring has been emptied and hidden as the bus left.
  virtual void OnBusLeft() {}

 private:
  void OnTriggerEnter(Collider& other) final;
  void OnTriggerStay(Collider& other) final;
  void OnTriggerExit(Collider& other) final;
};
