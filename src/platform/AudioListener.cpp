#include "platform/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"

namespace {
bool gPaused = false;
float gVolume = 1.0f;

// The backend hears of it at once, so a pause set by a button silences the same frame.
void Tell() {
  if (AudioSystem* s = AudioSystem::Current()) s->SyncListener();
}
}  // namespace

bool AudioListener::IsPaused() { return gPaused; }
void AudioListener::SetPause(bool paused) {
  gPaused = paused;
  Tell();
}
float AudioListener::Volume() { return gVolume; }
void AudioListener::SetVolume(float volume) {
  gVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  Tell();
}
