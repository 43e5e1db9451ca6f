// What plays the sound: the audio system tells a backend when voices start, change and stop.
// Headless runs use NullAudioBackend (records what played); the desktop plays through OpenAL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class AudioClip;

using VoiceId = std::uint32_t;

// One sound starting on a source: the clip from `offsetSeconds`, at a gain and pitch.
struct VoiceStart {
  std::shared_ptr<const AudioClip> clip;  // never null
  std::string source;                     // name of the source's object, for logs and tests
  float gain = 1;                         // source volume x one-shot scale, before the master volume [0..1]
  float pitch = 1;                        // playback speed, 1 = as made [Limit: AudioSource::kMinPitch..kMaxPitch]
  bool loop = false;
  bool oneShot = false;
  float offsetSeconds = 0;                // where in the clip to begin [0..clip length)
  double realTimeSeconds = 0;             // when it was asked for, real time since the engine started
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Starts a voice. While the global pause is on it starts paused and is heard when it lifts.
  virtual void Start(VoiceId id, const VoiceStart& voice) = 0;
  // The source's volume or pitch changed (gain before the master volume).
  virtual void Change(VoiceId id, float gain, float pitch) = 0;
  // Stops a voice for good; an id the backend no longer knows is ignored.
  virtual void Stop(VoiceId id) = 0;
  // The global pause: on holds every voice where it is, off lets them all go on.
  virtual void SetPaused(bool paused) = 0;
  // The master volume, applied on top of every voice's gain [0..1].
  virtual void SetMasterVolume(float volume) = 0;
  // A one-shot asked for during the global pause: it is never played (see AudioSystem.h).
  virtual void Skip(const VoiceStart& voice) { (void)voice; }
};
