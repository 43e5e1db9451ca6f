#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"

namespace {
bool CanPlay(const AudioSource& s, const AudioClip* c, const char* what) {
  if (!s.IsActiveAndEnabled()) {
    Debug::LogError(std::string("AudioSource on '") + s.GetGameObject().Name() + "': " + what +
                    " ignored, the source is disabled or its object inactive");
    return false;
  }
  if (!c) {
    Debug::LogError(std::string("AudioSource on '") + s.GetGameObject().Name() + "': " + what +
                    " without a clip");
    return false;
  }
  return true;
}
}  // namespace

// OnDisable has stopped it already; this only makes sure no voice outlives its source.
AudioSource::~AudioSource() { Stop(); }

void AudioSource::Play() {
  if (!CanPlay(*this, clip.get(), "Play")) return;
  Engine::Current().GetOrCreateSystem<AudioSystem>().Play(*this);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!CanPlay(*this, oneShot.get(), "PlayOneShot")) return;
  Engine::Current().GetOrCreateSystem<AudioSystem>().PlayOneShot(*this, std::move(oneShot), volumeScale);
}

void AudioSource::Stop() {
  if (AudioSystem* s = AudioSystem::Current()) s->Stop(*this);
}

bool AudioSource::IsPlaying() const {
  const AudioSystem* s = AudioSystem::Current();
  return s && s->IsPlaying(*this);
}

float AudioSource::ClampedVolume() const { return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }
float AudioSource::ClampedPitch() const { return std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch); }

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

// A source on a hidden object, or a disabled source, falls silent for good: showing it again
// does not resume, it starts over only through playOnAwake or Play().
void AudioSource::OnDisable() { Stop(); }
