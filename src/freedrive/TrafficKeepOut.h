// A stretch of road the traffic keeps out of: a stop's bay, a zone where the bus must stop. It
// is a rectangle on the ground round its object's position, along the object's forward. When
// the traffic places its cars, every lane that runs through one is closed: no car drives,
// stops or is placed on it.
#pragma once

#include "platform/Component.h"

class TrafficKeepOut : public Component {
 public:
  float halfLengthM = 9.0f;  // along the object's forward, metres [> 0]
  float halfWidthM = 2.75f;  // across it, metres [> 0]
};
