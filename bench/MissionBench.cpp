// A whole headless frame of a mission: the city, the bus, the mission's stop and props, a
// crowd of pedestrians wandering the sidewalks (the mission's own 40, or topped up to 500),
// and with "Traffic" on the city's cars driving round the bus.
#include <benchmark/benchmark.h>

#include "content/GameplayTemplates.h"
#include "content/Scenes.h"
#include "game/PrefKeys.h"
#include "mission/AICharacterControl.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"

namespace {

void BM_MissionFrame(benchmark::State& state) {
  const int people = static_cast<int>(state.range(0));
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
    GameObject* anyone = have > 0 ? &Object::FindObjectsOfType<AICharacterControl>()[0]->GetGameObject() : nullptr;
    const Template walker = GameplayTemplates::Pedestrian();
    for (int i = have; i < people && anyone; ++i) {
      const Vector3 p = anyone->GetTransform().Position();
      Object::Instantiate(walker, p + Vector3{Random::Range(-1.0f, 1.0f), 0, Random::Range(-1.0f, 1.0f)},
                          Quaternion::Identity());
    }
    // Let the crowd spread out and settle into walking before measuring.
    for (int i = 0; i < 600; ++i) engine.Tick(1.0f / 60.0f);
    for (auto _ : state) engine.Tick(1.0f / 60.0f);
    state.counters["pedestrians"] = static_cast<double>(Object::FindObjectsOfType<AICharacterControl>().size());
  }
  PreferenceStore::Use(nullptr);
  Debug::SetEchoToStderr(true);
}
BENCHMARK(BM_MissionFrame)
    ->ArgNames({"people", "traffic"})
    ->Args({40, 0})
    ->Args({40, 1})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
