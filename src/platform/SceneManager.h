// Scenes by name: a registry from scene name to builder, and loading, synchronous at start-up
// or asynchronous in slices across frames (progress 0 to 0.9, then activation: progress 1, done).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AsyncOperation.h"
#include "platform/Signal.h"

class Scene;

// Handed to a scene builder: the scene being built and the list of its build slices.
class SceneBuild {
 public:
  explicit SceneBuild(Scene& scene) : scene_(&scene) {}
  // Adds a slice; slices run in order across frames. `cost` is the share of one frame's load
  // budget the slice takes. [Limit: > 0; 1 = a whole frame of about 2 ms]
  void AddStep(std::function<void()> step, float cost = 1.0f);
  Scene& GetScene() const { return *scene_; }

 private:
  friend class SceneManager;
  struct Step {
    std::function<void()> run;
    float cost;
  };
  Scene* scene_;
  std::deque<Step> steps_;
};

// Builds a scene: creates objects directly (they wake when the scene activates) or adds slices.
using SceneBuilder = std::function<void(SceneBuild&)>;

class SceneLoadOperation : public AsyncOperation {
 public:
  explicit SceneLoadOperation(std::string name) : name_(std::move(name)) {}
  const std::string& SceneName() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
};

class SceneManager {
 public:
  // ---- registry (process-wide) ----
  static void Register(std::string name, SceneBuilder builder);
  static bool IsRegistered(std::string_view name);
  static std::vector<std::string> RegisteredNames();

  // ---- loading (the current engine) ----
  // Starts loading `name` behind the running scene; nullptr and one error line when no scene
  // has that name. Loads run one after another in the order asked.
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  // Builds and activates `name` at once. Only between frames (start-up, tests).
  static bool LoadScene(std::string_view name);
  static const std::string& ActiveSceneName();
  // Called with the scene's name each time a scene activates.
  static Signal<const std::string&>& Activated();

  // ---- engine side ----
  // Runs this frame's share of the current load. Called at the start of each frame.
  void Step();
  bool IsLoading() const { return current_ != nullptr || !queue_.empty(); }

 private:
  struct Load {
    std::shared_ptr<SceneLoadOperation> op;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneBuild> build;
    SceneBuilder builder;
    bool builderRan = false;
    float totalCost = 0;
    float doneCost = 0;
  };
  bool RunSlices(Load& load, float budget);
  void Activate(Load& load);

  std::unique_ptr<Load> current_;
  std::deque<std::unique_ptr<Load>> queue_;
  Signal<const std::string&> activated_;
};
