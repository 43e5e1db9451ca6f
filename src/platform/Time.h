// Game time of the running engine. Seconds throughout.
#pragma once

#include <cstdint>

class Time {
 public:
  // Game seconds of this frame (the fixed step inside FixedUpdate); 0 while the scale is 0.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();  // 0.02 s
  // Game seconds since the engine started; stands still while the time scale is 0.
  static double GameTime();
  static double RealtimeSinceStartup();
  static float TimeScale();
  // 0 stops fixed steps, physics and game-time waits; 1 is normal speed. [Limit: >= 0]
  static void SetTimeScale(float scale);
  // While held, game time stands still whatever the time scale (a full-screen advert holds the
  // game under it, as a phone does); the scale keeps its value and returns when released.
  static void SetHeld(bool held);
  static bool IsHeld();
  static std::uint64_t FrameCount();
};
