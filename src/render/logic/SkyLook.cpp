/*
 * Works out one frame's sky as plain values, keeping no pointer to the settings or the light.
 */
#include "render/logic/SkyLook.h"

#include <algorithm>

#include "platform/rendering/Light.h"
#include "platform/rendering/RenderSettings.h"

namespace {
// Alpha is left alone, so darkening never changes opacity.
Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
}  // namespace

SkyLook SkyLook::Of(const RenderSettings& settings, Color background, const Light* sun) {
  SkyLook s;
  s.sunDir = sun ? sun->Direction().Normalized() : Vector3(0, -1, 0);
  // A negative intensity counts as 0, so the channels are not turned negative.
  s.sunColor = sun ? Scaled(sun->color, std::max(sun->intensity, 0.0f)) : Color::Black();
  if (settings.sky) {
    s.zenith = Scaled(background, 0.8f);  // a deeper blue overhead than at the horizon
    s.horizon = settings.fogColor;
    s.ground = Scaled(settings.fogColor, 0.55f);
  } else {
    s.zenith = s.horizon = s.ground = background;
  }
  return s;
}
