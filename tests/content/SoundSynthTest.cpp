/*
 * Judges the generated sounds by measurement, with no recordings to compare against. A
 * table-driven test checks length, looping, loudness and ending for each sound, and the later
 * tests look at loop seams, dominant tones, brightness and the sharing of clips. PowerAt and
 * CrossingsPerSecond supply the figures for tone and brightness. The last test covers the
 * conversion between 16-bit and float samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/SoundSynth.h"
#include "platform/Debug.h"
#include "platform/audio/AudioClip.h"

namespace {

// Power of one frequency in a clip (Goertzel), per sample.
double PowerAt(const AudioClip& c, double hz) {
  // w is the phase advance per sample. The recurrence keeps just its last two states, so one
  // frequency is measured in a single pass without a full transform. Results are compared within
  // one clip, so their absolute scale does not matter.
  const double w = 2.0 * 3.14159265358979 * hz / c.SampleRate();
  const double k = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float x : c.Samples()) {
    const double s0 = x + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return (s1 * s1 + s2 * s2 - k * s1 * s2) / static_cast<double>(c.SampleCount());
}

// Sign changes per second: a rough measure of how bright a sound is.
double CrossingsPerSecond(const AudioClip& c) {
  int n = 0;
  const auto s = c.Samples();
  // The comparison adds 1 when the sign differs from the previous sample, with zero counted as
  // positive. A pure tone crosses twice per cycle, so 370 Hz gives about 740 a second.
  for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n / c.LengthSeconds();
}

struct ClipCase {
  std::string_view name;
  float seconds;
  bool loops;
};
class EachSound : public ::testing::TestWithParam<ClipCase> {};

TEST_P(EachSound, HasItsLengthAndIsAudibleButNeverClipped) {
  const ClipCase c = GetParam();
  auto clip = SoundSynth::Get(c.name);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), c.name);
  // One sample's duration is allowed, since a length in seconds need not be a whole number of
  // samples.
  EXPECT_NEAR(clip->LengthSeconds(), c.seconds, 1.0f / AudioClip::kSampleRate);
  EXPECT_EQ(clip->Loops(), c.loops);
  double sum = 0;
  float peak = 0;
  for (float s : clip->Samples()) {
    ASSERT_TRUE(std::isfinite(s));
    sum += static_cast<double>(s) * s;
    peak = std::max(peak, std::fabs(s));
  }
  // The root mean square covers the whole clip, so a single loud click in silence would not pass
  // as audible.
  EXPECT_GT(std::sqrt(sum / clip->SampleCount()), 0.05) << "not silent";
  EXPECT_LE(peak, 0.81f) << "headroom left for overlapping sounds";
  // Together with the upper bound this pins the peak to 0.8 within 0.01.
  EXPECT_GE(peak, 0.79f) << "every sound is equally loud at volume 1";
  // Non-looping sounds fade out; a hard stop mid-wave would click.
  if (!c.loops) {
    EXPECT_LT(std::fabs(clip->Samples().back()), 0.01f);
  }
}
// The last argument names the tests after their sounds. GoogleTest accepts only letters, digits
// and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Bank, EachSound,
                         ::testing::Values(ClipCase{Sounds::EngineHum, 1.0f, true}, ClipCase{Sounds::Click, 0.03f, false},
                                           ClipCase{Sounds::Type1, 0.04f, false}, ClipCase{Sounds::Type2, 0.05f, false},
                                           ClipCase{Sounds::Horn, 0.9f, false}, ClipCase{Sounds::DoorHiss, 0.7f, false},
                                           ClipCase{Sounds::Thud, 0.4f, false}, ClipCase{Sounds::Cheer, 1.0f, false},
                                           ClipCase{Sounds::RingFill, 1.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundSynth, LoopingSoundsJoinTheirEndToTheirStartWithoutAJump) {
  for (std::string_view name : {Sounds::EngineHum, Sounds::RingFill}) {
    auto clip = SoundSynth::Get(name);
    const auto s = clip->Samples();
    float largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    // When a loop wraps, the last sample is followed by the first. That step may be no larger than
    // the largest one inside the clip, or it would be heard as a click on each pass.
    EXPECT_LE(std::fabs(s.front() - s.back()), largestStep) << name;
  }
}

TEST(SoundSynth, EachSoundHasTheCharacterItIsMadeFor) {
  struct Tone {
    std::string_view name;
    double strongHz, weakHz;
  };
  // Dominant tones stand far above a frequency between them.
  for (const Tone t : {Tone{Sounds::Horn, 370, 415}, Tone{Sounds::Horn, 466, 415}, Tone{Sounds::RingFill, 660, 560},
                       Tone{Sounds::EngineHum, 45, 70}, Tone{Sounds::Cheer, 523.25, 600}}) {
    auto clip = SoundSynth::Get(t.name);
    // Ten times the power is 10 dB. For the horn, 370 and 466 Hz must each exceed 415 Hz, which
    // lies between them, by that much.
    EXPECT_GT(PowerAt(*clip, t.strongHz), 10 * PowerAt(*clip, t.weakHz)) << t.name << " at " << t.strongHz;
  }
  // Sign changes per second: the low sounds stay low, the hisses are bright.
  for (std::string_view dark : {Sounds::Thud, Sounds::EngineHum}) {
    // 1000 crossings a second match a tone of 500 Hz; the 4000 asked of the bright sounds below
    // match 2000 Hz.
    EXPECT_LT(CrossingsPerSecond(*SoundSynth::Get(dark)), 1000) << dark;
  }
  for (std::string_view bright : {Sounds::DoorHiss, Sounds::Type1}) {
    EXPECT_GT(CrossingsPerSecond(*SoundSynth::Get(bright)), 4000) << bright;
  }
  EXPECT_GT(CrossingsPerSecond(*SoundSynth::Get(Sounds::Type1)), CrossingsPerSecond(*SoundSynth::Get(Sounds::Type2)))
      << "the two typing ticks sound different";
}

TEST(SoundSynth, ClipsAreMadeOnceAndSharedAndAnUnknownNameIsAnError) {
  // Compares pointers, not samples: the second call must return the very same clip.
  EXPECT_EQ(SoundSynth::Get(Sounds::Click), SoundSynth::Get(Sounds::Click));
  EXPECT_EQ(SoundSynth::Names().size(), 9u);
  // The capture has to exist before the failing call so that its error is counted.
  LogCapture log;
  EXPECT_EQ(SoundSynth::Get("Applause"), nullptr);
  EXPECT_EQ(log.CountErrors(), 1);
  EXPECT_TRUE(log.ContainsError("'Applause'"));
}

TEST(AudioClip, SixteenBitSamplesRoundTrip) {
  // Covers zero, both signs and both ends of the range. Dividing by 32768 turns 16384 into 0.5 and
  // -32768 into exactly -1, and the way back must reproduce even 32767 without overflow or
  // rounding loss.
  const std::vector<std::int16_t> pcm = {0, 16384, -16384, 32767, -32768};
  auto clip = AudioClip::FromPcm16("p", pcm);
  EXPECT_FLOAT_EQ(clip->Samples()[1], 0.5f);
  EXPECT_FLOAT_EQ(clip->Samples()[4], -1.0f);
  EXPECT_EQ(clip->ToPcm16(), pcm);
  EXPECT_NEAR(clip->LengthSeconds(), 5.0f / AudioClip::kSampleRate, 1e-9f);
}

}  // namespace
