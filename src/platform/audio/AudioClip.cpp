#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>

AudioClip::AudioClip(std::string name, std::vector<float> samples, bool loops, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), loops_(loops), sampleRate_(sampleRate) {
  assert(sampleRate_ > 0 && "a clip needs a positive sample rate");
  // NaN would poison every mix it reaches; treat it as silence.
  for (float& s : samples_) s = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
}

std::shared_ptr<const AudioClip> AudioClip::FromPcm16(std::string name, std::span<const std::int16_t> samples,
                                                      bool loops, int sampleRate) {
  std::vector<float> f(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) f[i] = static_cast<float>(samples[i]) / 32768.0f;
  return std::make_shared<const AudioClip>(std::move(name), std::move(f), loops, sampleRate);
}

std::vector<std::int16_t> AudioClip::ToPcm16() const {
  std::vector<std::int16_t> out(samples_.size());
  for (size_t i = 0; i < samples_.size(); ++i) {
    // The same scale as FromPcm16, so 16-bit data survives the trip exactly.
    out[i] = static_cast<std::int16_t>(std::clamp(std::lround(samples_[i] * 32768.0f), -32768L, 32767L));
  }
  return out;
}
