// A light of the world. The front end lights the scene with the first enabled directional
// light (the sun); point lights are kept for later stages.
#pragma once

#include "platform/Math.h"
#include "platform/rendering/EnabledRegistry.h"

enum class LightType { Directional, Point };

class Light : public EnabledRegistry<Light> {
 public:
  LightType type = LightType::Directional;
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;   // [Limit: >= 0]
  bool shadows = true;      // casts shadows where the quality level draws them
  float range = 10.0f;      // metres, point lights

  // The first enabled directional light on an active object, or nullptr.
  static Light* Sun();
  // The way the light travels: its transform's forward.
  Vector3 Direction() const;
};
