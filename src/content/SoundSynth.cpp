#include "content/SoundSynth.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Debug.h"
#include "platform/SceneManager.h"
#include "platform/audio/AudioClip.h"

namespace {

constexpr float kRate = static_cast<float>(AudioClip::kSampleRate);
constexpr float kTwoPi = 6.28318530718f;
constexpr float kPeak = 0.8f;  // headroom, so overlapping clicks and the hum do not clip

// Our own noise, seeded per clip: every run makes the same sounds, and the game's seeded
// Random is left alone.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1u) {}
  float Next() {  // [-1, 1)
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_) / 2147483648.0f - 1.0f;
  }

 private:
  std::uint32_t s_;
};

// One-pole low-pass; `cutoffHz` sets where it starts to fall.
class LowPass {
 public:
  explicit LowPass(float cutoffHz) : a_(1.0f - std::exp(-kTwoPi * cutoffHz / kRate)) {}
  float Step(float x) { return y_ += a_ * (x - y_); }

 private:
  float a_;
  float y_ = 0;
};

std::vector<float> Buffer(float seconds) { return std::vector<float>(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f); }
float TimeOf(size_t i) { return static_cast<float>(i) / kRate; }

// A sine at `hz` from `phase` (radians), carried from sample to sample by one rotation, so a
// long clip takes no sine per sample (clips are made while a scene loads).
struct Phasor {
  Phasor(double hz, double phase) {
    const double step = 2.0 * 3.14159265358979323846 * hz / static_cast<double>(kRate);
    cosine = std::cos(phase);
    sine = std::sin(phase);
    stepCos = std::cos(step);
    stepSin = std::sin(step);
  }
  void Turn() {
    const double c = cosine * stepCos - sine * stepSin;
    sine = sine * stepCos + cosine * stepSin;
    cosine = c;
  }
  double cosine, sine, stepCos, stepSin;
};

// Scales to a common peak, so every clip is equally loud at volume 1 and none clips.
void Normalise(std::vector<float>& s) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  if (peak <= 0) return;
  for (float& v : s) v *= kPeak / peak;
}

// Short ramps at both ends: a sound that starts or stops mid-wave clicks.
void Fade(std::vector<float>& s, float inSeconds, float outSeconds) {
  const size_t in = static_cast<size_t>(inSeconds * kRate), out = static_cast<size_t>(outSeconds * kRate);
  for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (size_t i = 0; i < out && i < s.size(); ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

// A diesel idle: firing harmonics of 45 Hz with a slow wobble. Every frequency is a whole
// number of hertz over exactly one second, so the end meets the start and the loop is seamless.
std::vector<float> EngineHum() {
  std::vector<float> s = Buffer(1.0f);
  constexpr std::array<float, 8> amp = {1.0f, 0.7f, 0.55f, 0.3f, 0.25f, 0.12f, 0.08f, 0.05f};
  std::vector<Phasor> harmonics;
  for (size_t h = 0; h < amp.size(); ++h) harmonics.emplace_back(45.0 * static_cast<double>(h + 1), static_cast<double>(h));
  Phasor wobbleWave(5.0, 0.0);
  for (size_t i = 0; i < s.size(); ++i) {
    double v = 0;
    for (size_t h = 0; h < amp.size(); ++h) {
      v += amp[h] * harmonics[h].sine;
      harmonics[h].Turn();
    }
    const double wobble = 0.85 + 0.15 * wobbleWave.sine;
    wobbleWave.Turn();
    s[i] = std::tanh(static_cast<float>(1.4 * v * wobble));
  }
  Normalise(s);
  return s;
}

// A crisp UI tick: a decaying 1.8 kHz ping with a grain of noise at the front.
std::vector<float> Click() {
  std::vector<float> s = Buffer(0.03f);
  Noise n(7);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(i);
    const float env = std::exp(-t / 0.005f);
    s[i] = env * (std::sin(kTwoPi * 1800.0f * t) + 0.4f * std::sin(kTwoPi * 3600.0f * t)) +
           (t < 0.002f ? 0.5f * n.Next() : 0.0f);
  }
  Fade(s, 0.0005f, 0.003f);
  Normalise(s);
  return s;
}

// Typewriter ticks: short noise bursts with a body tone; the bright one is high-passed noise,
// the dull one low-passed, so alternating them sounds like different keys.
std::vector<float> TypeTick(bool bright) {
  std::vector<float> s = Buffer(bright ? 0.04f : 0.05f);
  Noise n(bright ? 11 : 13);
  LowPass lp(bright ? 6000.0f : 1500.0f);
  const float tau = bright ? 0.005f : 0.007f;
  const float body = bright ? 2600.0f : 1200.0f;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(i);
    const float x = n.Next();
    const float low = lp.Step(x);
    const float noise = bright ? x - low : low * 3.0f;
    s[i] = std::exp(-t / tau) * (noise + 0.6f * std::sin(kTwoPi * body * t));
  }
  Fade(s, 0.0005f, 0.005f);
  Normalise(s);
  return s;
}

// Two horn notes a major third apart sounding together, each a band-limited sawtooth, gently
// overdriven like a small loudspeaker horn.
std::vector<float> Horn() {
  std::vector<float> s = Buffer(0.9f);
  // The harmonics of each note from its fundamental by sin((h + 1)a) = 2 cos(a) sin(ha) -
  // sin((h - 1)a).
  Phasor notes[2] = {Phasor(370.0, 0.0), Phasor(466.0, 0.0)};
  for (size_t i = 0; i < s.size(); ++i) {
    double v = 0;
    for (Phasor& note : notes) {
      const double twoCos = 2.0 * note.cosine;
      double before = 0, now = note.sine;
      for (int h = 1; h <= 6; ++h) {
        v += now / h;
        const double next = twoCos * now - before;
        before = now;
        now = next;
      }
      note.Turn();
    }
    s[i] = std::tanh(0.6f * static_cast<float>(v));
  }
  Fade(s, 0.02f, 0.08f);
  Normalise(s);
  return s;
}

// Pneumatic door: bright band of noise, quick attack, a long fall.
std::vector<float> DoorHiss() {
  std::vector<float> s = Buffer(0.7f);
  Noise n(17);
  LowPass below(2500.0f), above(8000.0f), above2(8000.0f);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(i);
    const float x = n.Next();
    const float band = above2.Step(above.Step(x)) - below.Step(x);
    const float env = std::min(1.0f, t / 0.015f) * std::exp(-t / 0.35f);
    s[i] = band * env;
  }
  Fade(s, 0.0f, 0.05f);
  Normalise(s);
  return s;
}

// A heavy hit: a sine falling from 110 to 45 Hz, with a short dull noise burst.
std::vector<float> Thud() {
  std::vector<float> s = Buffer(0.4f);
  Noise n(19);
  LowPass lp(400.0f);
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(i);
    const float f = 45.0f + 65.0f * std::exp(-t / 0.06f);
    phase += kTwoPi * f / kRate;
    s[i] = std::exp(-t / 0.09f) * std::sin(phase) + 0.6f * std::exp(-t / 0.02f) * lp.Step(n.Next());
  }
  Fade(s, 0.001f, 0.03f);
  Normalise(s);
  return s;
}

// Mission complete: a bright rising C major arpeggio of bell notes.
std::vector<float> Cheer() {
  std::vector<float> s = Buffer(1.0f);
  constexpr std::array<float, 4> notes = {523.25f, 659.25f, 783.99f, 1046.5f};
  for (size_t k = 0; k < notes.size(); ++k) {
    const float start = 0.12f * static_cast<float>(k);
    const float tau = k + 1 == notes.size() ? 0.35f : 0.2f;
    for (size_t i = static_cast<size_t>(start * kRate); i < s.size(); ++i) {
      const float t = TimeOf(i) - start;
      const float env = std::min(1.0f, t / 0.004f) * std::exp(-t / tau);
      s[i] += env * (std::sin(kTwoPi * notes[k] * t) + 0.3f * std::sin(kTwoPi * 2.0f * notes[k] * t));
    }
  }
  Fade(s, 0.0f, 0.05f);
  Normalise(s);
  return s;
}

// The zone's soft pulsing tone while the ring fills; whole hertz over one second, seamless.
std::vector<float> RingFill() {
  std::vector<float> s = Buffer(1.0f);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = TimeOf(i);
    const float tremolo = 0.6f + 0.4f * std::sin(kTwoPi * 4.0f * t);
    s[i] = tremolo * (std::sin(kTwoPi * 660.0f * t) + 0.35f * std::sin(kTwoPi * 990.0f * t));
  }
  Normalise(s);
  return s;
}

std::vector<float> BrightTick() { return TypeTick(true); }
std::vector<float> DullTick() { return TypeTick(false); }

struct Recipe {
  std::string_view name;
  std::vector<float> (*make)();
  bool loops;
};
constexpr std::array<Recipe, 9> kRecipes = {{
    {Sounds::EngineHum, EngineHum, true},
    {Sounds::Click, Click, false},
    {Sounds::Type1, BrightTick, false},
    {Sounds::Type2, DullTick, false},
    {Sounds::Horn, Horn, false},
    {Sounds::DoorHiss, DoorHiss, false},
    {Sounds::Thud, Thud, false},
    {Sounds::Cheer, Cheer, false},
    {Sounds::RingFill, RingFill, true},
}};
constexpr std::array<std::string_view, kRecipes.size()> kNames = [] {
  std::array<std::string_view, kRecipes.size()> n{};
  for (size_t i = 0; i < kRecipes.size(); ++i) n[i] = kRecipes[i].name;
  return n;
}();

struct Bank {
  std::array<std::shared_ptr<const AudioClip>, kNames.size()> clips;
  std::once_flag made[kNames.size()];
};
Bank& TheBank() {
  static Bank bank;
  return bank;
}

int IndexOf(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::shared_ptr<const AudioClip> SoundSynth::Make(std::string_view name) {
  const int i = IndexOf(name);
  if (i < 0) return nullptr;
  const Recipe& r = kRecipes[static_cast<size_t>(i)];
  return std::make_shared<const AudioClip>(std::string(r.name), r.make(), r.loops);
}

std::shared_ptr<const AudioClip> SoundSynth::Get(std::string_view name) {
  const int i = IndexOf(name);
  if (i < 0) {
    Debug::LogError("SoundSynth: no sound named '" + std::string(name) + "'");
    return nullptr;
  }
  Bank& bank = TheBank();
  const auto at = static_cast<size_t>(i);
  std::call_once(bank.made[at], [&] { bank.clips[at] = Make(kNames[at]); });
  return bank.clips[at];
}

std::span<const std::string_view> SoundSynth::Names() { return kNames; }

void SoundSynth::MakeAll() {
  for (std::string_view n : kNames) Get(n);
}

void SoundSynth::AddMakeSteps(SceneBuild& build, std::initializer_list<std::string_view> names) {
  // The longest clip (a second of the engine's hum) takes about a millisecond to make.
  for (std::string_view name : names) build.AddStep([name] { Get(name); }, 0.5f);
}
