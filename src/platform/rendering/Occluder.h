// A solid box on an object that hides what stands behind it: a building's walls and roof.
// The window's renderer skips what the nearest occluders cover whole; headless runs keep it as
// data. Put it only on things that stand still and are always drawn, where the drawn mesh fills
// the box with opaque faces; never on anything see-through, hollow or moving, or things behind
// it would go missing.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/rendering/Mesh.h"

class Occluder : public Component {
 public:
  Bounds box{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};  // in the object's own frame, metres

  // Every occluder enabled on an active object, in the order they were enabled.
  static const std::vector<Occluder*>& Enabled();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
