// The look of this frame's sky, which the sky pass draws, glossy surfaces mirror and the fog
// fades to: the camera's background a little deeper overhead, the fog colour at the horizon,
// darker below it, and the sun's way and colour.
#pragma once

#include "platform/Math.h"

class Light;
struct RenderSettings;

struct SkyLook {
  Color zenith, horizon, ground;
  Vector3 sunDir{0, -1, 0};  // the way the sunlight travels, unit length
  Color sunColor;            // its colour times its intensity; black without a sun

  // With `settings.sky` off, the plain `background` everywhere. `sun` may be null.
  static SkyLook Of(const RenderSettings& settings, Color background, const Light* sun);
};
