// The look of the world that no single object owns: ambient light and fog. A scene builder
// that wants another look sets them while it builds; they hold until someone sets them again.
#pragma once

#include "platform/Math.h"

struct RenderSettings {
  Color ambientLight{0.42f, 0.45f, 0.52f, 1.0f};  // light that reaches every face
  // A sky behind everything: the camera's background colour overhead fading to the fog
  // colour at the horizon, with the sun in it. Off: the plain background colour (indoors).
  bool sky = true;
  bool fog = true;
  Color fogColor{0.70f, 0.80f, 0.90f, 1.0f};
  float fogStartDistance = 60.0f;   // metres from the camera, linear fog
  float fogEndDistance = 400.0f;    // metres; the quality level's draw distance may bring it nearer

  // The settings the world is drawn with now.
  static RenderSettings& Current();
  // Back to the defaults above.
  static void Reset();
};
