// A zone's progress drawn on the ground where the bus stands: while the bus is in this zone
// its ring shows the same fill as the screen's progress ring; otherwise it shows empty.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class FillRing;

class ZoneGroundRing : public Behaviour {
 public:
  Handle<FillRing> ring;

 protected:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void Update() override;
  void OnDisable() override;

 private:
  bool busInside_ = false;
};
