// The finish zone: hold the bus inside until the ring fills; the bus is frozen and the
// mission completes, once per run.
#pragma once

#include "platform/Behaviour.h"

class FinishPoint : public Behaviour {
 public:
  bool IsCompleted() const { return completed_; }

 protected:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  bool completed_ = false;
};
