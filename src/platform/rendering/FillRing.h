// A flat ring on the ground that fills clockwise from its object's forward as `fill` goes
// from 0 to 1: a zone's progress drawn where the bus stands, beside the screen's own ring.
// The empty track shows faintly, the filled part bright and glowing. Drawn see-through;
// headless runs keep it as data.
#pragma once

#include "platform/Math.h"
#include "platform/rendering/EnabledRegistry.h"

class FillRing : public EnabledRegistry<FillRing> {
 public:
  float innerRadiusMetres = 2.3f;  // [Limit: >= 0, < outer]
  float outerRadiusMetres = 2.9f;
  float fill = 0;                  // share of the turn filled [0..1]
  Color color{1.0f, 0.85f, 0.1f, 0.9f};
};
