/*
 * Keeps a list of voices as the record of what is playing and mirrors each change to a replaceable
 * backend, which knows a voice by its id. AudioSource calls Play, PlayOneShot and Stop; a new
 * voice gets its state from MakeVoice, and StartOf turns that into what the backend is told.
 * EndFrame then moves positions on, drops finished voices and forwards changed gain or pitch.
 * Nothing here asks the backend how far a sound has got, so position and clip length alone decide
 * when a voice ends.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/AudioListener.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"

namespace {
AudioSystem* gCurrent = nullptr;
}  // namespace

AudioSystem::AudioSystem() : backend_(std::make_unique<NullAudioBackend>()) {
  assert(!gCurrent && "one audio system at a time");
  gCurrent = this;
  voices_.reserve(64);
  // Seeding both sent values and passing them on at once lets SyncListener forward only later
  // differences.
  sentPaused_ = AudioListener::IsPaused();
  sentVolume_ = AudioListener::Volume();
  backend_->SetPaused(sentPaused_);
  backend_->SetMasterVolume(sentVolume_);
}

AudioSystem::~AudioSystem() {
  for (const Voice& v : voices_) backend_->Stop(v.id);
  if (gCurrent == this) gCurrent = nullptr;
}

AudioSystem& AudioSystem::Get() { return Engine::Current().GetOrCreateSystem<AudioSystem>(); }
AudioSystem* AudioSystem::Current() { return gCurrent; }

// The old backend is told to stop its voices while it still exists. The new one learns pause and
// volume before any Start, so a voice handed over during a pause begins held. Ids stay the same,
// so later Change and Stop calls still find their voice.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  AudioSystem& self = Get();
  if (!backend) backend = std::make_unique<NullAudioBackend>();
  for (const Voice& v : self.voices_) self.backend_->Stop(v.id);
  self.backend_ = std::move(backend);
  self.sentPaused_ = AudioListener::IsPaused();
  self.sentVolume_ = AudioListener::Volume();
  self.backend_->SetPaused(self.sentPaused_);
  self.backend_->SetMasterVolume(self.sentVolume_);
  for (const Voice& v : self.voices_) self.backend_->Start(v.id, self.StartOf(v));
}

void AudioSystem::SetDeviceMissing(bool missing) { Get().deviceMissing_ = missing; }

// Reads gCurrent rather than Get(), so asking does not create the system; without one the answer
// is true.
bool AudioSystem::HasDevice() { return !(gCurrent && gCurrent->deviceMissing_); }

void AudioSystem::SyncListener() {
  const bool paused = AudioListener::IsPaused();
  const float volume = AudioListener::Volume();
  if (paused != sentPaused_) {
    sentPaused_ = paused;
    backend_->SetPaused(paused);
  }
  if (volume != sentVolume_) {
    sentVolume_ = volume;
    backend_->SetMasterVolume(volume);
  }
}

// Volume 0.5 with scale 0.4 gives 0.2. The master volume is left out because the backend receives
// it separately. A one-shot therefore follows later volume changes of its source, though its pitch
// stays fixed.
float AudioSystem::GainOf(const Voice& v) const { return v.source->ClampedVolume() * v.scale; }
float AudioSystem::PitchOf(const Voice& v) const { return v.oneShot ? v.oneShotPitch : v.source->ClampedPitch(); }

VoiceStart AudioSystem::StartOf(const Voice& v) const {
  VoiceStart s;
  s.clip = v.clip;
  s.source = v.source->GetGameObject().Name();
  // Passes the stored values, not fresh ones, so the backend holds exactly what EndFrame compares
  // against.
  s.gain = v.sentGain;
  s.pitch = v.sentPitch;
  s.loop = v.loop;
  s.oneShot = v.oneShot;
  s.offsetSeconds = static_cast<float>(v.positionSeconds);
  s.realTimeSeconds = Engine::Current().RealTime();
  return s;
}

AudioSystem::Voice AudioSystem::MakeVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool oneShot,
                                          float scale) {
  Voice v{};
  v.id = nextId_++;
  v.source = &source;
  // Must read the clip before the next line moves it away.
  v.loop = !oneShot && (source.loop || clip->Loops());
  v.clip = std::move(clip);
  v.positionSeconds = 0;
  // NaN is tested first because clamp would let it through.
  v.scale = std::isnan(scale) ? 0.0f : std::clamp(scale, 0.0f, 1.0f);
  v.oneShotPitch = source.ClampedPitch();
  v.oneShot = oneShot;
  v.startFrame = Engine::Current().FrameCount();
  // Comes last: GainOf and PitchOf read the source, scale, oneShot and oneShotPitch set above.
  v.sentGain = GainOf(v);
  v.sentPitch = PitchOf(v);
  return v;
}

void AudioSystem::Play(AudioSource& source) {
  assert(source.clip && "AudioSource checks for a clip");
  SyncListener();
  // Play restarts: the main clip of this source, if any, makes way.
  for (size_t i = 0; i < voices_.size(); ++i) {
    // Removing the old main voice before adding the new one keeps at most one per source, which is
    // why the loop can break and PlaybackSeconds can return the first match.
    if (voices_[i].source == &source && !voices_[i].oneShot) {
      backend_->Stop(voices_[i].id);
      voices_.erase(voices_.begin() + static_cast<long>(i));
      break;
    }
  }
  voices_.push_back(MakeVoice(source, source.clip, false, 1.0f));
  backend_->Start(voices_.back().id, StartOf(voices_.back()));
}

void AudioSystem::PlayOneShot(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale) {
  assert(clip && "AudioSource checks for a clip");
  SyncListener();
  Voice v = MakeVoice(source, std::move(clip), true, volumeScale);
  // Relies on the SyncListener call above for a current flag. A skipped one-shot never enters
  // voices_, so it needs no Stop.
  if (sentPaused_) {
    backend_->Skip(StartOf(v));
    return;
  }
  voices_.push_back(std::move(v));
  backend_->Start(voices_.back().id, StartOf(voices_.back()));
}

void AudioSystem::Stop(AudioSource& source) {
  std::erase_if(voices_, [&](const Voice& v) {
    if (v.source != &source) return false;
    backend_->Stop(v.id);
    return true;
  });
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.source == &source && !v.oneShot; });
}

double AudioSystem::PlaybackSeconds(const AudioSource& source) const {
  for (const Voice& v : voices_) {
    if (v.source == &source && !v.oneShot) return v.positionSeconds;
  }
  return -1;
}

void AudioSystem::EndFrame() {
  SyncListener();
  const Engine& engine = Engine::Current();
  // Paused voices hold their place; the time scale does not touch sound.
  const double dt = sentPaused_ ? 0.0 : engine.UnscaledDeltaTime();
  const std::uint64_t frame = engine.FrameCount();
  std::erase_if(voices_, [&](Voice& v) {
    // A voice started during this frame has not played for any of it yet.
    if (v.startFrame != frame) v.positionSeconds += dt * PitchOf(v);
    const double length = v.clip->LengthSeconds();
    // A clip without length ends at once even when looping, which also keeps zero out of the fmod
    // below.
    if (length <= 0 || (!v.loop && v.positionSeconds >= length)) {
      backend_->Stop(v.id);
      return true;
    }
    // Keeps the overshoot: a 2 s loop at 1.99 s that advances 0.03 s continues at 0.02 s, not at
    // 0.
    if (v.loop) v.positionSeconds = std::fmod(v.positionSeconds, length);
    const float gain = GainOf(v);
    const float pitch = PitchOf(v);
    if (gain != v.sentGain || pitch != v.sentPitch) {
      v.sentGain = gain;
      v.sentPitch = pitch;
      backend_->Change(v.id, gain, pitch);
    }
    return false;
  });
}
