// Frame cost of the engine core, and the longest frame of a scene load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

namespace {

// A little work a frame: move along a circle.
class Spinner : public Behaviour {
 public:
  float angle = 0;

 protected:
  void Update() override {
    angle += 90.0f * Time::DeltaTime();
    if (angle > 360.0f) angle -= 360.0f;
    GetTransform().SetLocalPosition({angle * 0.01f, 0, 0});
  }
};

void BM_FrameWithBehaviours(benchmark::State& state) {
  Engine engine;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) GameObject::Create("spinner").AddComponent<Spinner>();
  engine.Tick(1.0f / 60.0f);
  for (auto _ : state) engine.Tick(1.0f / 60.0f);
  state.counters["behaviours"] = count;
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Loads a scene of 5,000 objects (each with a behaviour) in slices of 100 and reports the
// longest single frame, activation included.
void BM_LongestFrameWhileLoading(benchmark::State& state) {
  SceneManager::Register("Bench5000", [](SceneBuild& build) {
    for (int slice = 0; slice < 50; ++slice) {
      build.AddStep([] {
        for (int i = 0; i < 100; ++i) {
          GameObject& o = GameObject::Create("o");
          o.AddComponent<Spinner>();
        }
      }, 0.25f);
    }
  });
  double longestMs = 0;
  int frames = 0;
  for (auto _ : state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i) GameObject::Create("old").AddComponent<Spinner>();
    engine.Tick(1.0f / 60.0f);
    auto op = SceneManager::LoadSceneAsync("Bench5000");
    frames = 0;
    while (!op->IsDone()) {
      auto t0 = std::chrono::steady_clock::now();
      engine.Tick(1.0f / 60.0f);
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      longestMs = std::max(longestMs, ms);
      ++frames;
    }
  }
  state.counters["longest_frame_ms"] = longestMs;
  state.counters["load_frames"] = frames;
}
BENCHMARK(BM_LongestFrameWhileLoading)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
