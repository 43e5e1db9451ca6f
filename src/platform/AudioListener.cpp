#include "platform/AudioListener.h"

#include <algorithm>

namespace {
bool gPaused = false;
float gVolume = 1.0f;
}  // namespace

bool AudioListener::IsPaused() { return gPaused; }
void AudioListener::SetPause(bool paused) { gPaused = paused; }
float AudioListener::Volume() { return gVolume; }
void AudioListener::SetVolume(float volume) { gVolume = std::clamp(volume, 0.0f, 1.0f); }
