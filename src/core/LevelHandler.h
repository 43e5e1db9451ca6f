// Lives in each mission template: switches the mission's start and finish objects, and holds
// the boarding flag the passengers obey.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class LevelHandler : public Behaviour {
 public:
  static inline Handle<LevelHandler> instance;  // the handler of the running mission

  Handle<GameObject> StartPoint;   // shown when the mission starts
  Handle<GameObject> FinishPoint;  // the finish zone; hidden until the stop's passengers board
  bool GirlsInCar = false;         // boarding allowed; set by the boarding zone

 protected:
  void Start() override;
};
