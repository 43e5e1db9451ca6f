#include "platform/SceneManager.h"

#include <cassert>
#include <map>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

namespace {
std::map<std::string, SceneBuilder, std::less<>>& Registry() {
  static std::map<std::string, SceneBuilder, std::less<>> registry;
  return registry;
}
}  // namespace

void SceneBuild::AddStep(std::function<void()> step, float cost) {
  steps_.push_back({std::move(step), cost > 0 ? cost : 0.01f});
}

void SceneManager::Register(std::string name, SceneBuilder builder) {
  Registry()[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) { return Registry().find(name) != Registry().end(); }

std::vector<std::string> SceneManager::RegisteredNames() {
  std::vector<std::string> names;
  for (const auto& [name, builder] : Registry()) names.push_back(name);
  return names;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    Debug::LogError("scene '" + std::string(name) + "' is not in the build");
    return nullptr;
  }
  SceneManager& self = Engine::Current().Scenes();
  auto load = std::make_unique<Load>();
  load->op = std::make_shared<SceneLoadOperation>(std::string(name));
  load->scene = std::make_unique<Scene>(std::string(name));
  load->build = std::make_unique<SceneBuild>(*load->scene);
  load->builder = it->second;
  auto op = load->op;
  self.queue_.push_back(std::move(load));
  return op;
}

bool SceneManager::LoadScene(std::string_view name) {
  auto op = LoadSceneAsync(name);
  if (!op) return false;
  SceneManager& self = Engine::Current().Scenes();
  // Finish whatever was queued before, then this one, all now.
  while (!op->IsDone()) {
    if (!self.current_) {
      self.current_ = std::move(self.queue_.front());
      self.queue_.pop_front();
    }
    while (!self.RunSlices(*self.current_, 1e9f)) {
    }
    self.Activate(*self.current_);
    self.current_.reset();
  }
  return true;
}

const std::string& SceneManager::ActiveSceneName() { return Engine::Current().ActiveScene().Name(); }

Signal<const std::string&>& SceneManager::Activated() { return Engine::Current().Scenes().activated_; }

// Runs slices until `budget` is spent; true when the build has finished.
bool SceneManager::RunSlices(Load& load, float budget) {
  Engine& engine = Engine::Current();
  engine.SetCreationScene(load.scene.get());
  float spent = 0;
  if (!load.builderRan) {
    load.builderRan = true;
    load.builder(*load.build);
    spent += 1.0f;
    for (const auto& s : load.build->steps_) load.totalCost += s.cost;
  }
  // A slice that would take the frame past its budget waits for the next frame, unless it is
  // the frame's first (the tolerance lets ten slices of 0.1 fill a frame of 1).
  auto fits = [&](float cost) { return spent == 0 || spent + cost <= budget + 1e-4f; };
  while (!load.build->steps_.empty() && fits(load.build->steps_.front().cost)) {
    SceneBuild::Step step = std::move(load.build->steps_.front());
    load.build->steps_.pop_front();
    // A slice may add further slices (at the back); count them as they come.
    size_t before = load.build->steps_.size();
    step.run();
    for (size_t i = before; i < load.build->steps_.size(); ++i) load.totalCost += load.build->steps_[i].cost;
    spent += step.cost;
    load.doneCost += step.cost;
  }
  engine.SetCreationScene(nullptr);
  float fraction = load.totalCost > 0 ? load.doneCost / load.totalCost : 1.0f;
  load.op->SetProgress(0.9f * std::min(fraction, 1.0f));
  return load.build->steps_.empty();
}

void SceneManager::Activate(Load& load) {
  std::string name = load.op->SceneName();
  Engine::Current().ActivateScene(std::move(load.scene));
  load.op->MarkDone();
  activated_.Invoke(name);
}

void SceneManager::Step() {
  if (!current_) {
    if (queue_.empty()) return;
    current_ = std::move(queue_.front());
    queue_.pop_front();
  }
  Load& load = *current_;
  if (load.builderRan && load.build->steps_.empty()) {
    // Every slice ran last frame (progress 0.9): activate now.
    Activate(load);
    current_.reset();
    return;
  }
  RunSlices(load, 1.0f);
}
