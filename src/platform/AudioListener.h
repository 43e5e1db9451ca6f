// The global audio pause: while on, every sound of the game is silent.
#pragma once

class AudioListener {
 public:
  static bool IsPaused();
  static void SetPause(bool paused);
  // The master volume the player or an advert sets. [Limit: 0..1]
  static float Volume();
  static void SetVolume(float volume);
};
