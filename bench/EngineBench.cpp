// Frame cost of the engine core, and the longest frame of each real scene's load.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "content/Scenes.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "platform/Behaviour.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/navigation/NavMeshSystem.h"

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

// The longest frame while a real scene loads behind the running one, cold: each load runs in a
// process of its own that has drawn, built and synthesised nothing yet (no picture, mesh,
// sound, city or walking mesh made before), as on the first visit of a run. Every frame from
// the load's start to the new scene's first frame (where its behaviours start) counts.
struct ColdLoad {
  double longestMs = 0;
  double totalMs = 0;
  int frames = 0;
  int longestFrame = 0;  // which frame was the longest, from 1
  bool loaded = false;

  // One frame of 1/60 s, timed and counted.
  void TimedFrame(Engine& engine) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.Tick(1.0f / 60.0f);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
    totalMs += ms;
    if (ms > longestMs) {
      longestMs = ms;
      longestFrame = frames;
    }
  }
};

ColdLoad LoadCold(const char* scene) {
  ColdLoad r;
  Debug::SetEchoToStderr(false);
  auto prefs = PreferenceDatabase::OpenInMemory();
  PreferenceStore::Use(prefs.get());
  PreferenceStore::SetInt(PrefKeys::UnlockedMission, 7);
  PreferenceStore::SetInt(PrefKeys::SelectedLevel, 0);
  PreferenceStore::SetInt(PrefKeys::Earning, 1500);
  RegisterScenes(ContentOptions{});
  {
    Engine engine;
    engine.Tick(1.0f / 60.0f);
    auto op = SceneManager::LoadSceneAsync(scene);
    if (!op) return r;
    bool started = false;  // the new scene's first frame has run
    for (int i = 0; i < 2000 && !started; ++i) {
      started = op->IsDone();
      r.TimedFrame(engine);
    }
    r.loaded = started && SceneManager::ActiveSceneName() == scene;
  }
  PreferenceStore::Use(nullptr);
  return r;
}

// `measure()` in a child process of its own, its result sent back through a pipe.
template <class F>
ColdLoad InAFreshProcess(F measure) {
  int fds[2];
  ColdLoad r;
  if (::pipe(fds) != 0) return r;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    const ColdLoad mine = measure();
    const bool sent = ::write(fds[1], &mine, sizeof mine) == static_cast<ssize_t>(sizeof mine);
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  if (child > 0 && ::read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = ColdLoad{};
  ::close(fds[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  return r;
}

void BM_LongestFrameWhileLoading(benchmark::State& state, const char* scene) {
  double longestMs = 0, totalMs = 0;
  int frames = 0, longestFrame = 0;
  for (auto _ : state) {
    const ColdLoad r = InAFreshProcess([scene] { return LoadCold(scene); });
    if (!r.loaded) {
      state.SkipWithError("the scene did not load");
      return;
    }
    state.SetIterationTime(r.totalMs / 1000.0);
    totalMs += r.totalMs;
    frames = r.frames;
    if (r.longestMs > longestMs) {
      longestMs = r.longestMs;
      longestFrame = r.longestFrame;
    }
  }
  state.counters["longest_frame_ms"] = longestMs;  // the worst of the runs: the goal is < 4
  state.counters["which_frame"] = longestFrame;
  state.counters["load_frames"] = frames;
  state.counters["load_ms"] = totalMs / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_LongestFrameWhileLoading, MainMenu, SceneNames::MainMenu)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_LongestFrameWhileLoading, MissionMap, SceneNames::LevelSelection)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_LongestFrameWhileLoading, Garage, SceneNames::Garage)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_LongestFrameWhileLoading, Mission0Gameplay, SceneNames::Gameplay)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_LongestFrameWhileLoading, FreeDrive, SceneNames::FreeDrive)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The main menu's frames while they build the city's walking mesh behind it, cold, in a fresh
// process: the longest of them (the goal is < 4 ms) and how many frames the whole build takes.
ColdLoad MenuBuildingAhead() {
  ColdLoad r;
  Debug::SetEchoToStderr(false);
  auto prefs = PreferenceDatabase::OpenInMemory();
  PreferenceStore::Use(prefs.get());
  RegisterScenes(ContentOptions{});
  {
    Engine engine;
    SceneManager::LoadScene(SceneNames::MainMenu);
    for (int i = 0; i < 3000 && NavMeshSystem::Get().IsBuildingAhead(); ++i) {
      r.TimedFrame(engine);
    }
    r.loaded = !NavMeshSystem::Get().IsBuildingAhead();
  }
  PreferenceStore::Use(nullptr);
  return r;
}

void BM_LongestMenuFrameBuildingTheCityAhead(benchmark::State& state) {
  double longestMs = 0;
  int frames = 0, longestFrame = 0;
  for (auto _ : state) {
    const ColdLoad r = InAFreshProcess(MenuBuildingAhead);
    if (!r.loaded) {
      state.SkipWithError("the build ahead did not finish");
      return;
    }
    state.SetIterationTime(r.totalMs / 1000.0);
    if (r.longestMs > longestMs) {
      longestMs = r.longestMs;
      longestFrame = r.longestFrame;
    }
    frames = r.frames;
  }
  state.counters["longest_frame_ms"] = longestMs;
  state.counters["which_frame"] = longestFrame;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_LongestMenuFrameBuildingTheCityAhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
