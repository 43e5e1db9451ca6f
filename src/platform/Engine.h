// The engine: owns the scenes, runs the frame (order in Behaviour.h), keeps game time,
// schedules routines and delayed calls, and applies destruction at the end of the frame.
// One engine exists at a time; the static helpers (Time, Object, SceneManager) reach it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/TimedRoutine.h"

class Behaviour;
class Component;
class GameObject;
class Object;
class Scene;
class SceneManager;
class Template;
class Transform;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool Exists();

  // Runs one frame that lasts `deltaSeconds` of real time. [Limit: >= 0]
  void Tick(float deltaSeconds);

  // Systems run by their Order(). AddSystem does not take ownership.
  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);
  // A system the engine owns (physics, navigation, audio): made on first use, destroyed after
  // every object when the engine goes. Kept by its exact type, so finding one is an index.
  template <class T>
  T& GetOrCreateSystem() {
    if (T* found = FindSystem<T>()) return *found;
    auto made = std::make_unique<T>();
    T& ref = *made;
    const size_t slot = SystemSlot<T>();
    if (systemsByType_.size() <= slot) systemsByType_.resize(slot + 1, nullptr);
    systemsByType_[slot] = &ref;
    ownedSystems_.push_back({std::move(made), slot});
    AddSystem(&ref);
    return ref;
  }
  // The owned system of exactly type T, or null.
  template <class T>
  T* FindSystem() const {
    const size_t slot = SystemSlot<T>();
    return slot < systemsByType_.size() ? static_cast<T*>(systemsByType_[slot]) : nullptr;
  }

  SceneManager& Scenes() { return *scenes_; }
  Scene& ActiveScene() { return *active_; }
  Scene& PersistentScene() { return *persistent_; }
  // Where GameObject::Create puts new objects: the scene being built, else the active one.
  Scene& CreationScene() { return creationTarget_ ? *creationTarget_ : *active_; }

  // ---- time (read through Time) ----
  double GameTime() const { return gameTime_; }
  double RealTime() const { return realTime_; }
  float DeltaTime() const { return inFixedStep_ ? fixedStep_ : deltaTime_; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  float FixedStep() const { return fixedStep_; }
  // How far game time has run into the next fixed step, 0..1: the front end draws moving
  // objects this far between their last two fixed-step poses.
  float FixedStepFraction() const {
    return static_cast<float>(std::clamp(fixedAccumulator_ / fixedStep_, 0.0, 1.0));
  }
  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale);
  // A hold stops game time like a scale of 0 without touching the scale, so nothing that sets
  // the scale (a pause menu, the scene loader) lets the game run on under it.
  bool IsHeld() const { return timeHeld_; }
  void SetHeld(bool held) { timeHeld_ = held; }
  std::uint64_t FrameCount() const { return frameCount_; }

  // ---- objects (read through Object and GameObject) ----
  GameObject& Instantiate(const Template& t, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  void Destroy(GameObject& object, float delaySeconds = 0);
  void Destroy(Component& component, float delaySeconds = 0);
  void DontDestroyOnLoad(GameObject& object);
  // Visits live objects of the active scene, then the persistent one, until `visit` says stop.
  template <class F>
  void ForEachLiveObject(F&& visit);

  // ---- routines (used by Behaviour) ----
  void StartRoutine(Behaviour& owner, TimedRoutine routine);
  void StopRoutines(Behaviour& owner);
  void ScheduleInvoke(Behaviour& owner, std::string method, float delaySeconds);
  void CancelInvokes(Behaviour& owner);
  int RunningRoutineCount() const;

  // ---- engine-internal: the object model calls these ----
  GameObject& NewObject(std::string name);
  void OnComponentAdded(Component& c);
  void RefreshHierarchy(GameObject& root);
  void RefreshComponent(Component& c);
  // Scene activation: destroys every object of the active scene, makes `next` active and
  // wakes its objects.
  void ActivateScene(std::unique_ptr<Scene> next);
  void SetCreationScene(Scene* scene) { creationTarget_ = scene; }
  // Applies every pending destruction now (also done at the end of each frame).
  void FlushDestroyed();

 private:
  struct Routine;
  struct Timer;
  void UpdateLiveness(GameObject& o);
  void StartPending();
  template <class F>
  void CallEach(std::vector<Behaviour*>& list, F&& call);
  void RunRoutines();
  void RunTimers();
  void SweepRoutines();
  void MarkDestroying(GameObject& o);
  void KillObject(GameObject& o);
  void KillComponent(Component& c);
  void CompactLists();

  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  Scene* creationTarget_ = nullptr;
  // A number for each system type, the same in every engine.
  static size_t NextSystemSlot();
  template <class T>
  static size_t SystemSlot() {
    static const size_t slot = NextSystemSlot();
    return slot;
  }
  struct OwnedSystem {
    std::unique_ptr<EngineSystem> system;
    size_t slot;
  };
  std::vector<EngineSystem*> systems_;
  std::vector<OwnedSystem> ownedSystems_;
  std::vector<EngineSystem*> systemsByType_;  // owned systems by SystemSlot, null where none

  std::vector<Behaviour*> pendingStart_;
  std::vector<Behaviour*> fixedUpdate_;
  std::vector<Behaviour*> update_;
  std::vector<Behaviour*> lateUpdate_;
  bool listsDirty_ = false;

  int holdDepth_ = 0;  // Instantiate holds the lifecycle back until the tree is built
  std::vector<GameObject*> held_;

  std::vector<GameObject*> destroyObjects_;
  std::vector<Component*> destroyComponents_;

  std::vector<std::unique_ptr<Routine>> routines_;
  std::vector<Timer> timers_;

  double gameTime_ = 0;
  double realTime_ = 0;
  double fixedAccumulator_ = 0;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float fixedStep_ = 0.02f;
  float timeScale_ = 1.0f;
  bool timeHeld_ = false;
  bool inFixedStep_ = false;
  std::uint64_t frameCount_ = 0;
  int maxFixedStepsPerFrame_ = 8;
};

#include "platform/GameObject.h"
#include "platform/Scene.h"

template <class F>
void Engine::ForEachLiveObject(F&& visit) {
  for (Scene* s : {active_.get(), persistent_.get()}) {
    for (size_t i = 0; i < s->Objects().size(); ++i) {
      GameObject& o = *s->Objects()[i];
      if (o.ActiveInHierarchy() && !o.IsDestroying()) {
        if (!visit(o)) return;
      }
    }
  }
}
