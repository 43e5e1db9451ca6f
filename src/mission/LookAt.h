// Keeps this object turned toward a target.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class LookAt : public Behaviour {
 public:
  Handle<GameObject> target;  // nothing happens while it is missing

 protected:
  void Update() override;
};
