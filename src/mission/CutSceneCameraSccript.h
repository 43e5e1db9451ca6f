// Keeps a bus stop's cut-scene camera turned toward its target (the stop, the bus).
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class CutSceneCameraSccript : public Behaviour {
 public:
  Handle<GameObject> target;  // nothing happens while it is missing

 protected:
  void Update() override;
};
