// A whole headless frame of a mission: the city, the bus, the mission's stop and props, a
// crowd of pedestrians wandering the sidewalks (the mission's own 40, or topped up to more),
// and with "Traffic" on the city's cars driving round the bus.
//
// The extra walkers are drawn on the city's sidewalks as the mission draws its own ("near"
// 0), or only on those within the crowd's near radius of the bus, so every one of them is
// ticked every frame ("near" 1). The counters give the agents the frame really moved: near
// (every frame), far (one frame in eight) and waiting (every crowd full), and the slowest
// frame measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "content/GameplayTemplates.h"
#include "content/Scenes.h"
#include "game/MissionStatus.h"
#include "game/PrefKeys.h"
#include "mission/AICharacterControl.h"
#include "mission/CrowdFocus.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/navigation/NavMeshSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace {

// A sidewalk point within `radius` of `center` (any sidewalk point when none is drawn there
// in many tries).
Vector3 SidewalkPointNear(Vector3 center, float radius) {
  Vector3 p = GameplayTemplates::SidewalkPoint();
  for (int tries = 0; tries < 1000; ++tries) {
    const float dx = p.x - center.x, dz = p.z - center.z;
    if (dx * dx + dz * dz < radius * radius) break;
    p = GameplayTemplates::SidewalkPoint();
  }
  return p;
}

void BM_MissionFrame(benchmark::State& state) {
  const int people = static_cast<int>(state.range(0));
  const bool near = state.range(2) != 0;
  Debug::SetEchoToStderr(false);
  auto prefs = PreferenceDatabase::OpenInMemory();
  PreferenceStore::Use(prefs.get());
  PreferenceStore::SetInt(PrefKeys::Traffic, static_cast<int>(state.range(1)));
  Random::InitState(1);
  RegisterScenes(ContentOptions{});
  {
    Engine engine;
    SceneManager::LoadScene("Gameplay");
    engine.Tick(1.0f / 60.0f);
    // Mission 0 brings 40; top up to the asked-for crowd on the sidewalks.
    const int have = static_cast<int>(Object::FindObjectsOfType<AICharacterControl>().size());
    const VehicleController* bus = MissionStatus::Current().bus.Get();
    const CrowdFocus* focus = Object::FindObjectOfType<CrowdFocus>();
    const Vector3 busAt = bus ? bus->GetTransform().Position() : Vector3::Zero();
    // Inside the near radius, less the distance a walker covers in the warm-up.
    const float nearRadius = (focus ? focus->radius : 90.0f) - 20.0f;
    const Template walker = GameplayTemplates::Pedestrian();
    for (int i = have; i < people; ++i) {
      const Vector3 at = near ? SidewalkPointNear(busAt, nearRadius) : GameplayTemplates::SidewalkPoint();
      Object::Instantiate(walker, at, Quaternion::Euler({0, Random::Range(0.0f, 360.0f), 0}));
    }
    // Let the crowd spread out and settle into walking before measuring.
    for (int i = 0; i < 600; ++i) engine.Tick(1.0f / 60.0f);
    std::vector<double> frameMs;
    frameMs.reserve(4096);
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      engine.Tick(1.0f / 60.0f);
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      frameMs.push_back(took.count());
    }
    std::sort(frameMs.begin(), frameMs.end());
    const double worstMs = frameMs.empty() ? 0.0 : frameMs.back();
    const double p99Ms = frameMs.empty() ? 0.0 : frameMs[frameMs.size() * 99 / 100];
    const double medianMs = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
    const NavMeshSystem& nav = NavMeshSystem::Get();
    state.counters["pedestrians"] = static_cast<double>(Object::FindObjectsOfType<AICharacterControl>().size());
    state.counters["agents_near"] = nav.AgentCount() - nav.FarAgentCount();
    state.counters["agents_far"] = nav.FarAgentCount();
    state.counters["agents_waiting"] = nav.WaitingAgentCount();
    state.counters["median_ms"] = medianMs;
    state.counters["p99_ms"] = p99Ms;
    state.counters["worst_ms"] = worstMs;
  }
  PreferenceStore::Use(nullptr);
  Debug::SetEchoToStderr(true);
}
BENCHMARK(BM_MissionFrame)
    ->ArgNames({"people", "traffic", "near"})
    ->Args({40, 0, 0})
    ->Args({40, 1, 0})
    ->Args({500, 0, 0})
    ->Args({500, 1, 0})
    ->Args({2000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
// The near crowd wanders out of the near radius as the frames go by, so its cost depends on
// how many frames are measured: always the same number (30 s of the game, about 2 s here), in
// one run, so every run measures the same frames of the same walk.
constexpr int kNearFrames = 1800;
BENCHMARK(BM_MissionFrame)
    ->ArgNames({"people", "traffic", "near"})
    ->Args({500, 0, 1})
    ->Args({500, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kNearFrames);

}  // namespace
