// Frame cost of the main menu, the mission map, the garage and the free drive with its traffic,
// the longest frame of loading the map, and the cost of drawing one of the menus' pictures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "content/MenuSprites.h"
#include "content/Scenes.h"
#include "freedrive/TrafficManager.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneManager.h"

namespace {

// A headless frame of a built scene, with a store holding middle progress (and the traffic
// switched on, for the free drive).
void SceneFrame(benchmark::State& state, const char* scene, int settleFrames = 10) {
  Debug::SetEchoToStderr(false);
  auto prefs = PreferenceDatabase::OpenInMemory();
  PreferenceStore::Use(prefs.get());
  PreferenceStore::SetInt("UnlockedMission", 7);
  PreferenceStore::SetInt("Earning", 1500);
  PreferenceStore::SetInt("Traffic", 1);
  RegisterScenes(ContentOptions{});
  {
    Engine engine;
    SceneManager::LoadScene(scene);
    for (int i = 0; i < settleFrames; ++i) engine.Tick(1.0f / 60.0f);
    for (auto _ : state) engine.Tick(1.0f / 60.0f);
    state.counters["objects"] = engine.ActiveScene().ObjectCount();
    if (const TrafficManager* traffic = Object::FindObjectOfType<TrafficManager>()) {
      state.counters["traffic_cars"] = static_cast<double>(traffic->Cars().size());
    }
  }
  PreferenceStore::Use(nullptr);
  Debug::SetEchoToStderr(true);
}

void BM_MainMenuFrame(benchmark::State& state) { SceneFrame(state, "MainMenu"); }
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_MissionMapFrame(benchmark::State& state) { SceneFrame(state, "LevelSelection"); }
BENCHMARK(BM_MissionMapFrame)->Unit(benchmark::kMicrosecond);

// The garage: the bus on show, the paint shop's preview and the orbiting camera's line cast.
void BM_GarageFrame(benchmark::State& state) { SceneFrame(state, "Garage"); }
BENCHMARK(BM_GarageFrame)->Unit(benchmark::kMicrosecond);

// The free drive with its thirty traffic cars spread over the city after ten seconds of driving.
void BM_FreeDriveFrame(benchmark::State& state) { SceneFrame(state, "FreeDrive", 600); }
BENCHMARK(BM_FreeDriveFrame)->Unit(benchmark::kMicrosecond);

// From the main menu to the mission map in the background; the longest single frame, the
// activation included. The pictures are drawn once per run, so later loads skip them.
void BM_LongestFrameLoadingTheMissionMap(benchmark::State& state) {
  Debug::SetEchoToStderr(false);
  auto prefs = PreferenceDatabase::OpenInMemory();
  PreferenceStore::Use(prefs.get());
  RegisterScenes(ContentOptions{});
  double longestMs = 0;
  for (auto _ : state) {
    Engine engine;
    SceneManager::LoadScene("MainMenu");
    engine.Tick(1.0f / 60.0f);
    auto op = SceneManager::LoadSceneAsync("LevelSelection");
    while (!op->IsDone()) {
      const auto t0 = std::chrono::steady_clock::now();
      engine.Tick(1.0f / 60.0f);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      longestMs = std::max(longestMs, ms);
    }
  }
  state.counters["longest_frame_ms"] = longestMs;
  PreferenceStore::Use(nullptr);
  Debug::SetEchoToStderr(true);
}
BENCHMARK(BM_LongestFrameLoadingTheMissionMap)->Unit(benchmark::kMillisecond);

// One mission badge drawn afresh: every iteration of every run names a badge never drawn
// before in this process, so the picture cache never answers and each one is painted.
void BM_DrawMissionBadge(benchmark::State& state) {
  static int drawn = 0;  // across runs: Google Benchmark calls this again with more iterations
  for (auto _ : state) {
    auto sprite = MenuSprites::MissionBadge("BenchBadge" + std::to_string(drawn++), {0.9f, 0.6f, 0.1f, 1.0f},
                                            MenuSprites::Badge::Lock);
    benchmark::DoNotOptimize(sprite);
  }
  state.counters["badges_drawn"] = drawn;
}
BENCHMARK(BM_DrawMissionBadge)->Unit(benchmark::kMillisecond);

}  // namespace
