// Per-frame cost of audio and input (with the player's controls read as the driving screen
// reads them), and the one-off cost of making the game's sounds.
#include <benchmark/benchmark.h>

#include <vector>

#include "content/SoundSynth.h"
#include "game/ControlBindings.h"
#include "game/PrefKeys.h"
#include "platform/PreferenceStore.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/compass/Compass.h"
#include "platform/input/Input.h"

namespace {

// A busy street: N sources each looping a hum whose pitch changes every frame, like N
// vehicles revving; the frame's audio work is advancing them and telling the backend.
void BM_AudioFrame(benchmark::State& state) {
  Engine engine;
  const int count = static_cast<int>(state.range(0));
  std::vector<AudioSource*> sources;
  for (int i = 0; i < count; ++i) {
    AudioSource& s = GameObject::Create("car").AddComponent<AudioSource>();
    s.clip = SoundSynth::Get(Sounds::EngineHum);
    s.Play();
    sources.push_back(&s);
  }
  AudioSystem& audio = AudioSystem::Get();
  float rev = 1;
  for (auto _ : state) {
    rev = rev > 2 ? 1 : rev + 0.01f;
    for (AudioSource* s : sources) s->pitch = rev;
    audio.EndFrame();
  }
  state.counters["voices"] = audio.VoiceCount();
}
BENCHMARK(BM_AudioFrame)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// Making every clip of the game, as the first start of a process does.
void BM_SynthesiseAllSounds(benchmark::State& state) {
  for (auto _ : state) {
    for (std::string_view n : SoundSynth::Names()) benchmark::DoNotOptimize(SoundSynth::Make(n));
  }
}
BENCHMARK(BM_SynthesiseAllSounds)->Unit(benchmark::kMillisecond);

// One frame of input with a held key, a stick, pointer motion, the five axes read and a
// compass worked out: what the driving screen reads every frame.
void BM_InputFrame(benchmark::State& state) {
  Engine engine;
  Compass& compass = GameObject::Create("compass").AddComponent<Compass>();
  Handle<GameObject> cam = GameObject::Create("cam");
  compass.cameraSource = [cam] { return cam; };
  compass.target = GameObject::Create("stop");
  InputFeed::PadConnected(true);
  engine.Tick(1.0f / 60);
  float x = 0;
  for (auto _ : state) {
    InputFeed::Key(KeyCode::W, true);
    InputFeed::PadAxis(GamepadAxis::LeftX, 0.4f);
    InputFeed::PointerMovedTo({x += 1, 300});
    engine.Tick(1.0f / 60);
    float sum = 0;
    for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"}) sum += Input::GetAxis(axis);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(compass.Reading());
  }
}
BENCHMARK(BM_InputFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// What the driving screen asks of the player's controls in a frame: the pause, reset, horn,
// camera and minimap, each read from the saved bindings and checked, with two of them changed.
void BM_ControlsFrame(benchmark::State& state) {
  auto prefs = PreferenceDatabase::OpenInMemory();
  PreferenceStore::Use(prefs.get());
  PreferenceStore::SetInt(PrefKeys::ControlKey("Horn"), static_cast<int>(KeyCode::J));
  PreferenceStore::SetInt(PrefKeys::ControlPad("Camera"), static_cast<int>(GamepadButton::LeftStick));
  Engine engine;
  ControlBindings::Apply();
  const DriveAction read[] = {DriveAction::Pause, DriveAction::Reset, DriveAction::Horn, DriveAction::Camera,
                              DriveAction::Minimap};
  for (auto _ : state) {
    engine.Tick(1.0f / 60.0f);
    int pressed = 0;
    for (const DriveAction a : read) pressed += ControlBindings::Pressed(a) ? 1 : 0;
    benchmark::DoNotOptimize(pressed);
  }
  PreferenceStore::Use(nullptr);
}
BENCHMARK(BM_ControlsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
