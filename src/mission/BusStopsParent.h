// The list of a mission's bus stops.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class BusStopsParent : public Behaviour {
 public:
  static inline Handle<BusStopsParent> instance;
  std::vector<Handle<GameObject>> AllBusStops;

 protected:
  void Start() override { instance = this; }
};
