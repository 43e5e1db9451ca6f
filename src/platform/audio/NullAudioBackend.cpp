/*
 * Keeps two records: a capped history of what was asked for, skipped one-shots included, and the
 * set of live voices, from which Audible works out what would be heard under the current pause and
 * master volume.
 */
#include "platform/audio/NullAudioBackend.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"

void NullAudioBackend::Record(const VoiceStart& voice, bool duringPause) {
  // Makes room before adding, so the history never exceeds kMaxRecords.
  if (plays_.size() >= kMaxRecords) plays_.pop_front();
  plays_.push_back({voice.clip->Name(), voice.source, voice.pitch, voice.gain, voice.realTimeSeconds,
                    voice.oneShot, duringPause});
}

void NullAudioBackend::Start(VoiceId id, const VoiceStart& voice) {
  Record(voice, paused_);
  live_[id] = {voice.clip->Name(), voice.source, voice.gain, voice.pitch, voice.oneShot};
  order_.push_back(id);
}

void NullAudioBackend::Change(VoiceId id, float gain, float pitch) {
  auto it = live_.find(id);
  if (it == live_.end()) return;
  it->second.gain = gain;
  it->second.pitch = pitch;
}

void NullAudioBackend::Stop(VoiceId id) {
  // An unknown id changes nothing. Both containers must hold the same ids, since Audible looks up
  // each entry of order_ with at(), which throws on a missing one.
  if (live_.erase(id)) std::erase(order_, id);
}

void NullAudioBackend::Skip(const VoiceStart& voice) { Record(voice, true); }

std::vector<NullAudioBackend::AudibleVoice> NullAudioBackend::Audible() const {
  std::vector<AudibleVoice> out;
  if (paused_) return out;
  for (VoiceId id : order_) {
    const Live& v = live_.at(id);
    const float gain = v.gain * master_;
    if (gain > 0) out.push_back({v.clip, v.source, gain, v.pitch, v.oneShot});
  }
  return out;
}

bool NullAudioBackend::IsAudible(std::string_view clip) const {
  const auto all = Audible();
  return std::any_of(all.begin(), all.end(), [clip](const AudibleVoice& v) { return v.clip == clip; });
}
