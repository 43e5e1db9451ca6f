// The finish zone: hold the bus inside until the ring fills; the bus is frozen and the
// mission completes, once per run.
#pragma once

#include "mission/ZonePoint.h"

class FinishPoint : public ZonePoint {
 public:
  bool IsCompleted() const { return completed_; }

 protected:
  void OnBusStay(Collider& bus) override;

 private:
  bool completed_ = false;
};
