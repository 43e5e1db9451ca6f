// The headless backend: plays nothing and records what would be heard, for tests and logs.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

class NullAudioBackend final : public AudioBackend {
 public:
  // One play or one-shot, as it was asked for.
  struct PlayRecord {
    std::string clip;
    std::string source;
    float pitch;
    float gain;              // before the master volume
    double realTimeSeconds;  // real time since the engine started
    bool oneShot;
    bool duringPause;        // the global pause was on: a play waited for it, a one-shot was dropped
  };
  // A voice that would reach the speakers right now.
  struct AudibleVoice {
    std::string clip;
    std::string source;
    float gain;  // with the master volume applied
    float pitch;
    bool oneShot;
  };

  static constexpr size_t kMaxRecords = 1024;  // the oldest go first, so long runs stay small

  void Start(VoiceId id, const VoiceStart& voice) override;
  void Change(VoiceId id, float gain, float pitch) override;
  void Stop(VoiceId id) override;
  void SetPaused(bool paused) override { paused_ = paused; }
  void SetMasterVolume(float volume) override { master_ = volume; }
  void Skip(const VoiceStart& voice) override;

  // The most recent plays, oldest first.
  const std::deque<PlayRecord>& Plays() const { return plays_; }
  void ClearPlays() { plays_.clear(); }
  // Voices heard now: none while paused or at master volume 0, and none at gain 0.
  std::vector<AudibleVoice> Audible() const;
  bool IsAudible(std::string_view clip) const;
  bool IsPaused() const { return paused_; }

 private:
  struct Live {
    std::string clip;
    std::string source;
    float gain;
    float pitch;
    bool oneShot;
  };
  void Record(const VoiceStart& voice, bool duringPause);

  std::deque<PlayRecord> plays_;
  std::unordered_map<VoiceId, Live> live_;
  std::vector<VoiceId> order_;  // start order of live voices, so Audible() reads in order
  bool paused_ = false;
  float master_ = 1;
};
