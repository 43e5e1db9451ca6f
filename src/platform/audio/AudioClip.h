// A sound the game can play: mono samples at a fixed rate, a name content looks it up by,
// and whether it was made to repeat without a seam.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;  // Hz, every clip the game makes

  // Float samples in [-1, 1]; values outside are clamped when the clip is made.
  // `loops`: the clip's end joins its start, and a source playing it repeats it.
  AudioClip(std::string name, std::vector<float> samples, bool loops = false,
            int sampleRate = kSampleRate);
  // 16-bit samples, as a decoder or the sound card would hand them over.
  static std::shared_ptr<const AudioClip> FromPcm16(std::string name, std::span<const std::int16_t> samples,
                                                    bool loops = false, int sampleRate = kSampleRate);

  const std::string& Name() const { return name_; }
  bool Loops() const { return loops_; }
  int SampleRate() const { return sampleRate_; }  // Hz
  int SampleCount() const { return static_cast<int>(samples_.size()); }
  float LengthSeconds() const { return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_); }
  std::span<const float> Samples() const { return samples_; }
  // The samples as 16-bit, for backends that upload that format.
  std::vector<std::int16_t> ToPcm16() const;

 private:
  std::string name_;
  std::vector<float> samples_;
  bool loops_;
  int sampleRate_;
};
