/*
 * Keeps the enabled lights in a shared list and searches it for the sun.
 */
#include "platform/rendering/Light.h"

#include <vector>

#include "platform/Transform.h"

namespace {
std::vector<Light*> gEnabled;  // in the order they were enabled
}  // namespace

Light* Light::Sun() {
  for (Light* l : gEnabled) {
    // The type is read on each call, so changing it on an enabled light can change the sun.
    if (l->type == LightType::Directional) return l;
  }
  return nullptr;
}

Vector3 Light::Direction() const { return GetTransform().Forward(); }

void Light::OnEnable() { gEnabled.push_back(this); }

void Light::OnDisable() { std::erase(gEnabled, this); }
