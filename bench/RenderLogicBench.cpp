// What the front end does each frame before any GL call: lay out the UI model of a busy
// screen, remember every drawn object's pose after a fixed step, watch and merge the still
// scenery, pose the people, leave out what the buildings hide. A steady frame should spend well
// under a millisecond on these.
// And the whole desktop game: frames and memory while the game drives a mission itself in a
// window under Xvfb at the fastest and the best quality level.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "content/GameMeshes.h"
#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Text.h"
#include "platform/Widget.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshFactory.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/Occluder.h"
#include "render/logic/CanvasScaler.h"
#include "render/logic/FigurePose.h"
#include "render/logic/OcclusionCuller.h"
#include "render/logic/PoseInterpolator.h"
#include "render/logic/StaticBatcher.h"
#include "render/logic/UiLayout.h"

namespace {

template <class W>
W& Child(Widget& parent, const std::string& name, float x, float y, float w, float h) {
  GameObject& o = GameObject::Create(name);
  o.GetTransform().SetParent(&parent.GetTransform(), false);
  W& widget = o.AddComponent<W>();
  widget.SetRect(x, y, w, h);
  return widget;
}

// A mission map's worth of UI: 4 canvases, 60 buttons with labels, 80 more panels and texts.
void BuildScreen() {
  for (int c = 0; c < 4; ++c) {
    Canvas& canvas = GameObject::Create("Canvas").AddComponent<Canvas>();
    canvas.SetRect(0, 0, 1920, 1080);
    canvas.SetSortOrder(c * 10);
    Panel& back = Child<Panel>(canvas, "Back", 0, 0, 1920, 1080);
    for (int i = 0; i < 15; ++i) {
      Button& b = Child<Button>(back, "Mission", -700.0f + 100.0f * static_cast<float>(i), 0, 90, 90);
      Child<Text>(b, "L", 0, 0, 90, 90).text = std::to_string(i + 1);
    }
    for (int i = 0; i < 10; ++i) {
      Panel& p = Child<Panel>(back, "Row", 0, -300.0f + 40.0f * static_cast<float>(i), 800, 30);
      Child<Text>(p, "T", 0, 0, 800, 30).text = "row";
    }
  }
}

void UiLayoutOfABusyScreen(benchmark::State& state) {
  Engine engine;
  BuildScreen();
  engine.Tick(0.02f);
  UiLayout layout;
  const CanvasScaler scaler(1280, 720);
  for (auto _ : state) {
    layout.Build(engine, scaler);
    benchmark::DoNotOptimize(layout.ButtonAt({640, 360}));
  }
  state.counters["items"] = static_cast<double>(layout.Items().size());
}
BENCHMARK(UiLayoutOfABusyScreen);

void PoseCaptureAfterAStep(benchmark::State& state) {
  Engine engine;
  const auto box = MeshFactory::Box();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    GameObject& parent = GameObject::Create("Bus");
    parent.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
    GameObject& child = GameObject::Create("Part");
    child.GetTransform().SetParent(&parent.GetTransform(), false);
    child.AddComponent<MeshRenderer>().SetMesh(box);
  }
  engine.Tick(0.02f);
  PoseInterpolator poses;
  poses.Capture();
  for (auto _ : state) {
    poses.Capture();
    poses.Prune();
  }
  state.counters["renderers"] = poses.TrackedCount();
}
BENCHMARK(PoseCaptureAfterAStep)->Arg(300)->Arg(1000);

void BusBodyGeneration(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GameMeshes::BusBody());
}
BENCHMARK(BusBodyGeneration);

// A street's worth of still scenery: `count` buildings with windows in three looks.
void BuildStreet(int count) {
  const auto house = GameMeshes::Building(12, 10, 16, 5);
  const std::shared_ptr<Material> looks[] = {std::make_shared<Material>("Walls", Color(0.8f, 0.7f, 0.6f, 1)),
                                             std::make_shared<Material>("Windows", Color(0.2f, 0.3f, 0.4f, 1)),
                                             std::make_shared<Material>("Roof", Color(0.3f, 0.3f, 0.3f, 1))};
  looks[1]->SetFloat("_Glossiness", 0.9f);
  for (int i = 0; i < count; ++i) {
    GameObject& o = GameObject::Create("House");
    o.GetTransform().SetPosition({static_cast<float>(i % 20) * 16.0f, 0, static_cast<float>(i / 20) * 16.0f});
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(house);
    r.SetSharedMaterials({looks[0], looks[1], looks[2]});
  }
}

// Every frame the batcher looks at every renderer; this is that look once all is merged.
void StaticBatcherWatchingAStillCity(benchmark::State& state) {
  Engine engine;
  BuildStreet(static_cast<int>(state.range(0)));
  engine.Tick(0.02f);
  StaticBatcher batcher;
  for (int i = 0; i <= StaticBatcher::kStillFrames + 1; ++i) batcher.Update();
  for (auto _ : state) batcher.Update();
  state.counters["merged"] = batcher.MergedCount();
  state.counters["batches"] = static_cast<double>(batcher.Batches().size());
}
BENCHMARK(StaticBatcherWatchingAStillCity)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The cost of merging a whole city at once, as on the first frame of a mission.
void StaticBatcherMergingACity(benchmark::State& state) {
  Engine engine;
  BuildStreet(static_cast<int>(state.range(0)));
  engine.Tick(0.02f);
  for (auto _ : state) {
    StaticBatcher batcher;
    for (int i = 0; i <= StaticBatcher::kStillFrames; ++i) batcher.Update();
    benchmark::DoNotOptimize(batcher.Batches().size());
  }
}
BENCHMARK(StaticBatcherMergingACity)->Arg(300)->Unit(benchmark::kMillisecond);

void FigurePosesOfACrowd(benchmark::State& state) {
  std::array<FigureSegment, kFigurePartCount> parts;
  float phase = 0;
  for (auto _ : state) {
    for (int i = 0; i < 40; ++i) {
      phase += 0.013f;
      const FigureAngles a = FigurePose::Blend(FigurePose::ForState("Walk", phase), FigurePose::ForState("Idle", phase), 0.3f);
      FigurePose::Segments(a, 1.75f, parts);
      benchmark::DoNotOptimize(parts);
    }
  }
  state.counters["figures"] = 40;
}
BENCHMARK(FigurePosesOfACrowd);

// The culler's frame in a street lined with 120 buildings (an Occluder each), seen from the
// driver's height along it: the nearest 48 in view drawn into the 160 x 90 picture, then
// `state.range(0)` pieces tested against it, in the street and behind its buildings.
void OcclusionCullerFrame(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 60; ++i) {
    for (const float side : {-14.0f, 14.0f}) {
      GameObject& o = GameObject::Create("Building");
      o.GetTransform().SetPosition({side, 8, 8.0f + 8.0f * static_cast<float>(i)});
      o.GetTransform().SetLocalScale({10, 16, 7});
      o.AddComponent<Occluder>().box = Bounds{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
    }
  }
  engine.Tick(0.02f);
  const Vector3 eye{0, 1.8f, 0};
  const Matrix4x4 view =
      Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(eye, Quaternion::Identity(), Vector3::One()).Inverse();
  const Matrix4x4 viewProj = Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, 0.3f, 260.0f) * view;
  const int count = static_cast<int>(state.range(0));
  std::vector<Matrix4x4> pieces;
  for (int k = 0; k < count; ++k) {
    const float x = static_cast<float>(k % 7 - 3) * 10.0f, z = 10.0f + static_cast<float>((k * 37) % 250);
    pieces.push_back(Matrix4x4::TRS({x, 1, z}, Quaternion::Identity(), {2, 2, 2}));
  }
  const Bounds box{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  OcclusionCuller culler;
  for (auto _ : state) {
    culler.Begin(viewProj, eye, 0.3f, 260.0f);
    for (const Matrix4x4& model : pieces) benchmark::DoNotOptimize(culler.Hides(model, box, 12));
  }
  state.counters["occluders"] = culler.OccludersDrawn();
  state.counters["hidden"] = culler.HiddenObjects();
}
BENCHMARK(OcclusionCullerFrame)->Arg(0)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The game beside this benchmark, under Xvfb: one mission driven by the autopilot in a
// 1280 x 720 window at quality `state.range(0)` (0 fastest, 3 the default, 5 best). The figures are the game's own: frame times
// of the mission scene (median and 99th percentile, milliseconds) and the most memory it held
// resident then. Skipped where xvfb-run or the game is missing.
void DesktopMissionUnderXvfb(benchmark::State& state) {
  const std::filesystem::path game = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "citybus";
  if (!std::filesystem::exists(game) || std::system("command -v xvfb-run > /dev/null 2>&1") != 0) {
    state.SkipWithError("needs the citybus binary beside this one and xvfb-run");
    return;
  }
  char dir[] = "/tmp/citybus-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("cannot make a data folder");
    return;
  }
  const std::string command = "xvfb-run -a -s '-screen 0 1280x720x24' '" + game.string() +
                              "' --autoplay --missions 1 --seed 7 --quality " + std::to_string(state.range(0)) +
                              " --data-dir '" + dir + "' 2>&1";
  const std::regex line(R"(render: Gameplay: (\d+) frames, median ([\d.]+) ms \(game ([\d.]+), drawing ([\d.]+)\), )"
                        R"(99th percentile ([\d.]+) ms, ([\d.]+) draw calls a frame, resident ([\d.]+) MB)");
  std::smatch m;
  bool found = false;
  for (auto _ : state) {
    std::string output;
    if (FILE* p = popen(command.c_str(), "r")) {
      std::array<char, 4096> buffer;
      while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), p)) output += buffer.data();
      pclose(p);
    }
    found = std::regex_search(output, m, line);
    if (!found) {
      state.SkipWithError(("no frame line from the game; it said: " + output.substr(0, 300)).c_str());
      break;
    }
  }
  std::filesystem::remove_all(dir);
  if (!found) return;
  state.counters["frames"] = std::stod(m[1]);
  state.counters["median_ms"] = std::stod(m[2]);
  state.counters["game_ms"] = std::stod(m[3]);
  state.counters["drawing_ms"] = std::stod(m[4]);
  state.counters["p99_ms"] = std::stod(m[5]);
  state.counters["draw_calls"] = std::stod(m[6]);
  state.counters["resident_MB"] = std::stod(m[7]);
}
BENCHMARK(DesktopMissionUnderXvfb)->Arg(0)->Arg(3)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
