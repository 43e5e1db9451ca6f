// Frame cost of the main menu and the mission map, the longest frame of loading the map, and
// the cost of drawing one of the menus' pictures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "content/MenuSprites.h"
#include "content/Scenes.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneManager.h"

namespace {

// A headless frame of a built scene, with a store holding middle progress.
void SceneFrame(benchmark::State& state, const char* scene) {
  Debug::SetEchoToStderr(false);
  auto prefs = PreferenceDatabase::OpenInMemory();
  PreferenceStore::Use(prefs.get());
  PreferenceStore::SetInt("UnlockedMission", 7);
  PreferenceStore::SetInt("Earning", 1500);
  RegisterScenes(ContentOptions{});
  {
    Engine engine;
    SceneManager::LoadScene(scene);
    for (int i = 0; i < 10; ++i) engine.Tick(1.0f / 60.0f);
    for (auto _ : state) engine.Tick(1.0f / 60.0f);
    state.counters["objects"] = engine.ActiveScene().ObjectCount();
  }
  PreferenceStore::Use(nullptr);
  Debug::SetEchoToStderr(true);
}

void BM_MainMenuFrame(benchmark::State& state) { SceneFrame(state, "MainMenu"); }
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_MissionMapFrame(benchmark::State& state) { SceneFrame(state, "LevelSelection"); }
BENCHMARK(BM_MissionMapFrame)->Unit(benchmark::kMicrosecond);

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

// One mission badge drawn afresh (a new name each time, so nothing is reused).
void BM_DrawMissionBadge(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    auto sprite = MenuSprites::MissionBadge("BenchBadge" + std::to_string(n++), {0.9f, 0.6f, 0.1f, 1.0f},
                                            MenuSprites::Badge::Lock);
    benchmark::DoNotOptimize(sprite);
  }
}
BENCHMARK(BM_DrawMissionBadge)->Unit(benchmark::kMillisecond);

}  // namespace
