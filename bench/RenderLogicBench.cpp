// What the front end does each frame before any GL call: lay out the UI model of a busy
// screen, and remember every drawn object's pose after a fixed step. A steady frame should
// spend well under a millisecond on these and allocate nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Text.h"
#include "platform/Widget.h"
#include "platform/rendering/MeshFactory.h"
#include "platform/rendering/MeshRenderer.h"
#include "render/logic/CanvasScaler.h"
#include "render/logic/PoseInterpolator.h"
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
  for (auto _ : state) benchmark::DoNotOptimize(MeshFactory::BusBody());
}
BENCHMARK(BusBodyGeneration);

}  // namespace
