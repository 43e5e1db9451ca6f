// The engine-owned audio system: keeps every playing voice, advances it with real time (the
// time scale never slows a sound), ends it, and tells the backend. Order 500, at the end of
// the frame, after LateUpdate.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/audio/AudioBackend.h"

class AudioClip;
class AudioSource;

class AudioSystem final : public EngineSystem {
 public:
  AudioSystem();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  int Order() const override { return 500; }
  void EndFrame() override;

  // The running engine's audio system, made on first use.
  static AudioSystem& Get();
  // The running engine's audio system, or null when nothing has asked for sound yet.
  static AudioSystem* Current();
  // Hands playback to `backend` (the desktop calls this once its window is open); sounds
  // already playing carry on there from where they are. Null puts a null backend back.
  static void SetBackend(std::unique_ptr<AudioBackend> backend);

  // The front end found no sound device to play on (it keeps the null backend then). Screens
  // read it to say that sound is unavailable rather than offer a switch that does nothing.
  static void SetDeviceMissing(bool missing);
  // False once the front end reported no sound device; headless runs count as having one.
  static bool HasDevice();

  AudioBackend& Backend() { return *backend_; }
  // Voices playing or held by the pause, one-shots included.
  int VoiceCount() const { return static_cast<int>(voices_.size()); }
  // Seconds into the main clip of `source`, or -1 when it plays none.
  double PlaybackSeconds(const AudioSource& source) const;

  // ---- used by AudioSource ----
  void Play(AudioSource& source);
  void PlayOneShot(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale);
  void Stop(AudioSource& source);
  bool IsPlaying(const AudioSource& source) const;

  // ---- used by AudioListener ----
  // Passes the global pause and master volume to the backend when they changed.
  void SyncListener();

 private:
  bool deviceMissing_ = false;
  struct Voice {
    VoiceId id;
    AudioSource* source;  // a source stops its voices before it goes
    std::shared_ptr<const AudioClip> clip;
    double positionSeconds;  // into the clip
    float scale;             // one-shot volume scale; 1 for the main clip
    float oneShotPitch;      // a one-shot keeps the pitch it was started with
    bool oneShot;
    bool loop;
    std::uint64_t startFrame;
    float sentGain;
    float sentPitch;
  };
  float GainOf(const Voice& v) const;
  float PitchOf(const Voice& v) const;
  VoiceStart StartOf(const Voice& v) const;
  Voice MakeVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool oneShot, float scale);

  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  bool sentPaused_ = false;
  float sentVolume_ = 1;
};

// Why the pause drops one-shots but holds Play(): a muted menu keeps taking clicks, and on
// unmute the player must not hear a burst of stale ones; a looping engine hum or zone tone
// started under the pause, though, should be there when the sound comes back.
