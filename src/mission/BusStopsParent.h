// The list of a mission's bus stops; it keeps the mission's status of stops and passengers
// (which stop is next, who has boarded, where to drive) up to date each frame.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class BusStopsParent : public Behaviour {
 public:
  static inline Handle<BusStopsParent> instance;
  std::vector<Handle<GameObject>> AllBusStops;  // in the order the route serves them

 protected:
  void Start() override { instance = this; }
  void Update() override;
};
