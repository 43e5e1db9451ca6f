/*
 * Finds the sun among the enabled lights and reads a light's direction from its transform.
 */
#include "platform/rendering/Light.h"

#include <vector>

#include "platform/Transform.h"

Light* Light::Sun() {
  for (Light* l : Enabled()) {
    if (l->type == LightType::Directional) return l;
  }
  return nullptr;
}

Vector3 Light::Direction() const { return GetTransform().Forward(); }

