// A solid box on an object that hides what stands behind it: a building's walls and roof.
// The window's renderer skips what the nearest occluders cover whole; headless runs keep it as
// data. Put it only on things that stand still and are always drawn, where the drawn mesh fills
// the box with opaque faces; never on anything see-through, hollow or moving, or things behind
// it would go missing.
#pragma once

#include "platform/rendering/EnabledRegistry.h"
#include "platform/rendering/Mesh.h"

class Occluder : public EnabledRegistry<Occluder> {
 public:
  Bounds box{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};  // in the object's own frame, metres
};
