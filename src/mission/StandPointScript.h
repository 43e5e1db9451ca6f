// A standing point: a passenger who walks into it stops there.
#pragma once

#include "platform/Behaviour.h"

class StandPointScript : public Behaviour {
 protected:
  void OnTriggerEnter(Collider& other) override;
};
