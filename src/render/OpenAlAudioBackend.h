// The desktop's sound: plays the audio system's voices through OpenAL Soft on the default
// output device. Clips are uploaded to buffers once; voices share a fixed pool of sources.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

class OpenAlAudioBackend final : public AudioBackend {
 public:
  static constexpr int kSourcePool = 32;  // voices heard at once; more are dropped with one error line

  // The OpenAL backend on the default device, or, when no device or context can be had, a
  // null backend after one error line: the game plays on silently.
  static std::unique_ptr<AudioBackend> OpenDefaultDevice();
  ~OpenAlAudioBackend() override;

  void Start(VoiceId id, const VoiceStart& voice) override;
  void Change(VoiceId id, float gain, float pitch) override;
  void Stop(VoiceId id) override;
  void SetPaused(bool paused) override;
  void SetMasterVolume(float volume) override;

  // Holds every sound of the device while the window is in the background, whatever the
  // game's own pause says; off lets them go on where they were.
  void SetDevicePaused(bool paused);

  // Name of the opened device, for the log.
  const char* DeviceName() const;
  // Sources playing now, as OpenAL reports them.
  int PlayingSources() const;

 private:
  OpenAlAudioBackend() = default;
  unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);

  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  std::vector<unsigned> free_;                      // AL sources not in use
  std::unordered_map<VoiceId, unsigned> voices_;    // voice -> AL source
  std::unordered_map<const AudioClip*, unsigned> buffers_;
  std::vector<std::shared_ptr<const AudioClip>> uploaded_;  // kept alive: a freed clip's address could be reused
  bool paused_ = false;
  bool devicePaused_ = false;
  float masterVolume_ = 1.0f;
  bool reportedFull_ = false;  // the pool ran out once already: said once
};
