/*
 * Drives the game from Tick, which moves the clocks on and then calls systems, scripts, timers and
 * routines in a fixed order. Objects wake and go dormant through one path: UpdateLiveness decides
 * whether an object is live, and RefreshComponent brings the Awake, OnEnable and OnDisable calls
 * of its components in line. Destroy only marks and queues; FlushDestroyed later runs the last
 * callbacks and frees the memory. Callbacks may add objects, components or routines while a list
 * is being walked, which is why many loops go by index and not by iterator.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/Application.h"
#include "platform/Behaviour.h"
#include "platform/Debug.h"
#include "platform/EngineSystem.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneManager.h"
#include "platform/Template.h"

namespace {
// Cleared at the very end of the destructor, so callbacks run during shutdown can still use
// Current().
Engine* gCurrent = nullptr;
// Game-time waits compare against accumulated frame times; allow for their rounding.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// One started coroutine, whose frame the engine must destroy. `owner` serves only for comparison;
// an expired ownerToken ends the routine just as `cancelled` does. `running` marks a frame that is
// executing and must be neither resumed nor destroyed. The list holds pointers, so a Routine keeps
// its address when the list grows during a resume.
struct Engine::Routine {
  TimedRoutine::Handle handle;
  Behaviour* owner;
  std::weak_ptr<void> ownerToken;
  bool running = false;
  bool cancelled = false;
};

// Only the handle that matches `kind` is filled. `due` is on the game clock: a delay of 2 set at
// game time 10 is due at 12, which takes 4 real seconds at a time scale of 0.5.
struct Engine::Timer {
  enum class Kind { Invoke, DestroyObject, DestroyComponent };
  Kind kind;
  double due;
  Handle<Behaviour> behaviour;
  Handle<GameObject> object;
  Handle<Component> component;
  std::string method;
};

Engine::Engine()
    : scenes_(std::make_unique<SceneManager>()),
      active_(std::make_unique<Scene>("")),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {
  assert(!gCurrent && "one engine at a time");
  gCurrent = this;
  // Both scenes run from the start, so objects made in them before any scene is loaded wake at
  // once.
  active_->running_ = true;
  persistent_->running_ = true;
}

Engine::~Engine() {
  // Shut down like a quitting game: every object gets OnDisable and OnDestroy.
  for (Scene* s : {active_.get(), persistent_.get()}) {
    for (auto& o : s->objects_) {
      // Only roots are queued; KillObject goes down to the children.
      if (!o->GetTransform().Parent()) MarkDestroying(*o);
    }
  }
  FlushDestroyed();
  for (auto& r : routines_) {
    if (r->handle) r->handle.destroy();
  }
  routines_.clear();
  // Owned systems go last, newest first: components have already let go of them.
  while (!ownedSystems_.empty()) {
    RemoveSystem(ownedSystems_.back().system.get());
    // Cleared before the system is freed, so the table holds no pointer to a dead one.
    systemsByType_[ownedSystems_.back().slot] = nullptr;
    ownedSystems_.pop_back();
  }
  gCurrent = nullptr;
}

Engine& Engine::Current() {
  assert(gCurrent && "no engine is running");
  return *gCurrent;
}

bool Engine::Exists() { return gCurrent != nullptr; }

// The counter is shared by all engines of the process and does not restart, so no two calls get
// the same slot.
size_t Engine::NextSystemSlot() {
  static size_t next = 0;
  return next++;
}

void Engine::AddSystem(EngineSystem* system) {
  // Keeps the list sorted by Order, with equals in the order they were added: a new 10 put into
  // 10, 20 lands between them.
  auto at = std::upper_bound(systems_.begin(), systems_.end(), system,
                             [](EngineSystem* a, EngineSystem* b) { return a->Order() < b->Order(); });
  systems_.insert(at, system);
}
void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems_, system); }

void Engine::SetTimeScale(float scale) { timeScale_ = std::max(0.0f, scale); }

// ---------------------------------------------------------------- the frame

template <class F>
void Engine::CallEach(std::vector<Behaviour*>& list, F&& call) {
  const size_t count = list.size();  // behaviours added during the walk wait for next frame
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = list[i];
    // Skipped behaviours keep their place in the list. The started_ test holds back frame
    // callbacks until Start has run.
    if (b->dead_ || !b->started_ || !b->enabledCalled_) continue;
    // `call` returns the wants flag, which the base version of the callback clears. A class
    // without an override is thus called once and then dropped, and so is an override that calls
    // the base version.
    if (!call(*b)) listsDirty_ = true;
  }
}

void Engine::Tick(float deltaSeconds) {
  deltaSeconds = std::max(0.0f, deltaSeconds);
  ++frameCount_;
  unscaledDeltaTime_ = deltaSeconds;
  // Holding or scaling time touches only the game clock; realTime_ runs on, so real-time waits
  // still end during a pause.
  deltaTime_ = timeHeld_ ? 0.0f : deltaSeconds * timeScale_;
  realTime_ += deltaSeconds;
  gameTime_ += deltaTime_;

  // 1. loading slices, downloads, advert callbacks
  scenes_->Step();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeginFrame();

  // 2. Start
  StartPending();

  // 3. fixed steps
  fixedAccumulator_ += deltaTime_;
  int steps = 0;
  // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over. The epsilon lets a
  // sum that rounding left just below a step count as one.
  while (fixedAccumulator_ + kTimeEpsilon >= fixedStep_ && steps < maxFixedStepsPerFrame_) {
    fixedAccumulator_ -= fixedStep_;
    ++steps;
    inFixedStep_ = true;
    CallEach(fixedUpdate_, [](Behaviour& b) {
      b.FixedUpdate();
      return b.wantsFixedUpdate_;
    });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(fixedStep_);
    inFixedStep_ = false;
  }
  // After a long hitch the backlog is cut to one step, so the game slows down instead of piling up
  // catch-up work. Adding 0.0 makes both arguments of min doubles.
  if (steps == maxFixedStepsPerFrame_) fixedAccumulator_ = std::min(fixedAccumulator_, 0.0 + fixedStep_);

  // 4. input
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->ProcessInput();

  // 5. Update
  CallEach(update_, [](Behaviour& b) {
    b.Update();
    return b.wantsUpdate_;
  });

  // 6. routines and delayed calls
  RunTimers();
  // Runs after the timers, so a routine waiting on something a delayed call sets sees it in the
  // same frame.
  RunRoutines();

  // 7. LateUpdate
  CallEach(lateUpdate_, [](Behaviour& b) {
    b.LateUpdate();
    return b.wantsLateUpdate_;
  });

  // 8. destruction
  FlushDestroyed();
  // FlushDestroyed compacts only when something died; this covers lists where just a wants flag
  // was cleared.
  if (listsDirty_) CompactLists();

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame();

  // Saved progress the disk refused earlier (full, or locked by another process) is tried
  // again now and then; nothing is waited for.
  PreferenceStore::Current().RetryPending();
  Application::ReapLinkOpeners();
}

void Engine::StartPending() {
  const size_t count = pendingStart_.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = pendingStart_[i];
    // A behaviour disabled before its turn is dropped here and queued again when next enabled. One
    // switched off and on may be listed twice; started_ keeps Start to one call.
    if (b->dead_ || b->started_ || !b->enabledCalled_) continue;
    b->started_ = true;
    b->Start();
  }
  pendingStart_.erase(pendingStart_.begin(), pendingStart_.begin() + static_cast<long>(count));
}

// Must run before dead behaviours are freed, since the lists hold raw pointers. A live behaviour
// dropped from a frame list does not come back, as only OnComponentAdded fills those.
void Engine::CompactLists() {
  auto gone = [](Behaviour* b) { return b->dead_; };
  std::erase_if(fixedUpdate_, [&](Behaviour* b) { return gone(b) || !b->wantsFixedUpdate_; });
  std::erase_if(update_, [&](Behaviour* b) { return gone(b) || !b->wantsUpdate_; });
  std::erase_if(lateUpdate_, [&](Behaviour* b) { return gone(b) || !b->wantsLateUpdate_; });
  std::erase_if(pendingStart_, gone);
  listsDirty_ = false;
}

// ---------------------------------------------------------------- objects

GameObject& Engine::NewObject(std::string name) {
  Scene& scene = CreationScene();
  auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
  GameObject& ref = *object;
  scene.objects_.push_back(std::move(object));
  // While Instantiate is building, the object is only noted, so no Awake sees a half-built tree.
  // Otherwise it goes live now, and components added later wake in OnComponentAdded.
  if (holdDepth_ > 0) {
    held_.push_back(&ref);
  } else {
    UpdateLiveness(ref);
  }
  return ref;
}

void Engine::OnComponentAdded(Component& c) {
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    fixedUpdate_.push_back(b);
    update_.push_back(b);
    lateUpdate_.push_back(b);
  }
  if (holdDepth_ == 0) RefreshComponent(c);
}

void Engine::UpdateLiveness(GameObject& o) {
  bool live = o.scene_->running_ && o.ActiveInHierarchy() && !o.destroying_;
  // A held object stays dormant even if a refresh reaches it in the middle of the build.
  if (holdDepth_ > 0 && std::find(held_.begin(), held_.end(), &o) != held_.end()) live = false;
  if (live == o.live_) return;
  // Set before the callbacks, so a nested call for the same object sees the new state and returns.
  o.live_ = live;
  // Index loop: a callback may add components to this object.
  for (size_t i = 0; i < o.components_.size(); ++i) RefreshComponent(*o.components_[i]);
}

void Engine::RefreshComponent(Component& c) {
  if (c.dead_) return;
  GameObject& o = *c.owner_;
  if (o.live_ && !c.awoken_) {
    // Set before the call, because Awake may lead back here, for instance by changing the enabled
    // flag.
    c.awoken_ = true;
    c.Awake();
    if (c.dead_) return;
  }
  // Worked out after Awake, which may have disabled or destroyed its own component; OnEnable is
  // then skipped.
  bool want = o.live_ && c.enabled_ && !c.destroying_;
  if (want && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(&c); b && !b->started_) pendingStart_.push_back(b);
    c.OnEnable();
  } else if (!want && c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
  // Disabling a component alone leaves its routines running; they stop when the object is no
  // longer live.
  if (!o.live_) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) StopRoutines(*b);
  }
}

void Engine::RefreshHierarchy(GameObject& root) {
  UpdateLiveness(root);
  // Children may be reparented by callbacks; walk a copy.
  std::vector<Transform*> children = root.GetTransform().Children();
  for (Transform* child : children) RefreshHierarchy(child->GetGameObject());
}

GameObject& Engine::Instantiate(const Template& t, Vector3 position, Quaternion rotation,
                                Transform* parent) {
  assert(t.IsSet() && "Instantiate of an empty template");
  // A depth and not a flag, because building a template may instantiate others; only the outermost
  // call wakes the objects, once parent, position and rotation are set.
  ++holdDepth_;
  size_t firstHeld = held_.size();
  GameObject& root = t.Build();
  if (parent) root.GetTransform().SetParent(parent, false);
  root.GetTransform().SetPosition(position);
  root.GetTransform().SetRotation(rotation);
  --holdDepth_;
  if (holdDepth_ == 0) {
    // The list is copied and emptied before waking, since an Awake may call Instantiate and fill
    // held_ again.
    std::vector<GameObject*> woken(held_.begin() + static_cast<long>(firstHeld), held_.end());
    held_.clear();
    for (GameObject* o : woken) {
      if (!o->destroying_) UpdateLiveness(*o);
    }
  }
  return root;
}

void Engine::Destroy(GameObject& object, float delaySeconds) {
  if (delaySeconds > 0) {
    Timer t{Timer::Kind::DestroyObject, gameTime_ + delaySeconds, {}, object, {}, {}};
    timers_.push_back(std::move(t));
    return;
  }
  // Keeps an object from being queued twice.
  if (object.destroying_) return;
  MarkDestroying(object);
}

void Engine::Destroy(Component& component, float delaySeconds) {
  if (delaySeconds > 0) {
    Timer t{Timer::Kind::DestroyComponent, gameTime_ + delaySeconds, {}, {}, component, {}};
    timers_.push_back(std::move(t));
    return;
  }
  if (component.destroying_) return;
  assert(!dynamic_cast<Transform*>(static_cast<Object*>(&component)));
  // The component still gets its frame callbacks until the flush; the mark only bars it from being
  // enabled again.
  component.destroying_ = true;
  destroyComponents_.push_back(&component);
}

void Engine::MarkDestroying(GameObject& o) {
  o.destroying_ = true;
  destroyObjects_.push_back(&o);
  for (Transform* child : o.GetTransform().Children()) {
    if (!child->GetGameObject().destroying_) {
      child->GetGameObject().destroying_ = true;
    }
  }
}

void Engine::KillComponent(Component& c) {
  if (c.dead_) return;
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
  // Comes after OnDisable, so delayed calls scheduled there are cancelled too.
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    StopRoutines(*b);
    CancelInvokes(*b);
  }
  if (c.awoken_) c.OnDestroy();
  c.dead_ = true;
  listsDirty_ = true;
}

// Can reach an object twice when it and its parent were both destroyed; dead_ in KillComponent
// makes the second pass call nothing.
void Engine::KillObject(GameObject& o) {
  // Children first go through OnDisable / OnDestroy with their parent.
  o.destroying_ = true;
  std::vector<Transform*> children = o.GetTransform().Children();
  for (Transform* child : children) KillObject(child->GetGameObject());
  // Cleared before the last callbacks of the components, so a routine started from one is refused.
  o.live_ = false;
  for (size_t i = 0; i < o.components_.size(); ++i) KillComponent(*o.components_[i]);
  o.dead_ = true;
}

void Engine::FlushDestroyed() {
  // Callbacks of the dying may destroy more; repeat until nothing is pending.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    // Swapping leaves the queues empty to collect what the callbacks below destroy, which the next
    // round handles.
    std::vector<GameObject*> objects;
    objects.swap(destroyObjects_);
    std::vector<Component*> components;
    components.swap(destroyComponents_);
    for (Component* c : components) KillComponent(*c);
    for (GameObject* o : objects) KillObject(*o);

    // Cancelled routines and list entries go before any memory is freed, as both point at the
    // dying behaviours.
    SweepRoutines();
    CompactLists();
    // Free components destroyed on their own.
    for (Component* c : components) {
      GameObject& owner = *c->owner_;
      if (owner.destroying_) continue;  // goes with its object
      std::erase_if(owner.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    // Detach dead roots from surviving parents, then free every dead object.
    for (GameObject* o : objects) {
      Transform* parent = o->GetTransform().Parent();
      // A surviving parent must not keep a pointer to a freed child; a dying parent is freed in
      // the same round.
      if (parent && !parent->GetGameObject().destroying_) {
        std::erase(parent->children_, &o->GetTransform());
        o->GetTransform().parent_ = nullptr;
      }
    }
    for (Scene* s : {active_.get(), persistent_.get()}) {
      std::erase_if(s->objects_, [](const std::unique_ptr<GameObject>& p) { return p->dead_; });
    }
  }
}

void Engine::DontDestroyOnLoad(GameObject& object) {
  // The whole tree moves, whichever of its objects was passed.
  GameObject& root = object.GetTransform().Root().GetGameObject();
  Scene* from = root.scene_;
  if (from == persistent_.get()) return;
  from->MoveTree(root, *persistent_);
  // Wakes a tree that came from a scene not yet running, as the persistent scene runs.
  RefreshHierarchy(root);
}

void Engine::ActivateScene(std::unique_ptr<Scene> next) {
  // The old scene gets all its last callbacks before anything in the new one wakes; persistent
  // objects are left alone.
  for (auto& o : active_->objects_) {
    if (!o->GetTransform().Parent() && !o->destroying_) MarkDestroying(*o);
  }
  FlushDestroyed();
  active_ = std::move(next);
  active_->running_ = true;
  if (creationTarget_ == active_.get()) creationTarget_ = nullptr;
  // Wake in the order the objects were made; objects made by Awake join the same scene.
  for (size_t i = 0; i < active_->objects_.size(); ++i) {
    GameObject& o = *active_->objects_[i];
    if (!o.destroying_) UpdateLiveness(o);
  }
}

// ---------------------------------------------------------------- routines

void Engine::StartRoutine(Behaviour& owner, TimedRoutine routine) {
  // From here the engine owns the frame, so each path must store or destroy it.
  TimedRoutine::Handle h = routine.Release();
  if (!h) return;
  if (owner.dead_ || !owner.owner_->live_) {
    // Unity-style: a routine cannot start on an inactive object.
    Debug::LogError("routine not started: its object '" + owner.GetGameObject().Name() + "' is inactive");
    h.destroy();
    return;
  }
  // Listed before the first resume, so a stop asked for during that first stretch finds the
  // routine.
  routines_.push_back(std::make_unique<Routine>(Routine{h, &owner, owner.LifeToken()}));
  Routine* r = routines_.back().get();
  r->running = true;
  h.resume();
  r->running = false;
}

// Only marks, since a routine may stop itself while its own frame is executing; SweepRoutines
// destroys it later.
void Engine::StopRoutines(Behaviour& owner) {
  for (auto& r : routines_) {
    if (r->owner == &owner) r->cancelled = true;
  }
}

int Engine::RunningRoutineCount() const {
  return static_cast<int>(std::count_if(routines_.begin(), routines_.end(), [](const auto& r) {
    return !r->cancelled && r->handle && !r->handle.done();
  }));
}

void Engine::RunRoutines() {
  // The size is read anew each time, so routines started during the walk are looked at in the same
  // frame.
  for (size_t i = 0; i < routines_.size(); ++i) {
    Routine* r = routines_[i].get();
    if (r->cancelled || r->running || r->handle.done() || r->ownerToken.expired()) continue;
    RoutineWait& w = r->handle.promise().wait;
    bool due = false;
    // A missing operation or predicate counts as met, so it cannot hang the routine. A Frame wait
    // holding 7 is due from frame 8 on.
    switch (w.kind) {
      case RoutineWait::Kind::None: due = true; break;
      case RoutineWait::Kind::GameTime: due = gameTime_ + kTimeEpsilon >= w.until; break;
      case RoutineWait::Kind::RealTime: due = realTime_ + kTimeEpsilon >= w.until; break;
      case RoutineWait::Kind::Frame: due = frameCount_ > w.frame; break;
      case RoutineWait::Kind::Operation: due = !w.operation || w.operation->IsDone(); break;
      case RoutineWait::Kind::Predicate: due = !w.predicate || w.predicate(); break;
    }
    if (!due) continue;
    // Cleared before the resume, which stores the next wait in the same place.
    w = RoutineWait{};
    r->running = true;
    r->handle.resume();
    r = routines_[i].get();  // the vector may have grown
    r->running = false;
  }
  SweepRoutines();
}

void Engine::SweepRoutines() {
  std::erase_if(routines_, [](const std::unique_ptr<Routine>& r) {
    if (r->running) return false;
    if (r->cancelled || r->handle.done() || r->ownerToken.expired()) {
      r->handle.destroy();
      return true;
    }
    return false;
  });
}

void Engine::ScheduleInvoke(Behaviour& owner, std::string method, float delaySeconds) {
  // A negative delay counts as 0. Scheduled from Update, a delay of 0 falls due later in the same
  // frame; from LateUpdate, in the next.
  Timer t{Timer::Kind::Invoke, gameTime_ + std::max(0.0f, delaySeconds), owner, {}, {}, std::move(method)};
  timers_.push_back(std::move(t));
}

void Engine::CancelInvokes(Behaviour& owner) {
  // Delayed destruction stays scheduled; only Invoke timers are removed.
  std::erase_if(timers_, [&owner](const Timer& t) {
    return t.kind == Timer::Kind::Invoke && t.behaviour.Get() == &owner;
  });
}

void Engine::RunTimers() {
  // Take what is due first: a call may schedule or cancel others.
  std::vector<Timer> due;
  std::erase_if(timers_, [&](Timer& t) {
    if (gameTime_ + kTimeEpsilon < t.due) return false;
    due.push_back(std::move(t));
    return true;
  });
  // After a long frame, calls due at 3.0 and 2.5 run with 2.5 first; equal times keep the order
  // they were scheduled in.
  std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
  for (Timer& t : due) {
    switch (t.kind) {
      case Timer::Kind::Invoke:
        // A disabled behaviour still gets its delayed calls; only one that is gone or being
        // destroyed is passed over.
        if (Behaviour* b = t.behaviour.Get(); b && !b->dead_ && !b->IsDestroying()) {
          if (!b->CallByName(t.method)) {
            Debug::LogError("Invoke: " + b->GetGameObject().Name() + " has no operation named '" +
                            t.method + "'");
          }
        }
        break;
      case Timer::Kind::DestroyObject:
        if (GameObject* o = t.object.Get()) Destroy(*o);
        break;
      case Timer::Kind::DestroyComponent:
        if (Component* c = t.component.Get()) Destroy(*c);
        break;
    }
  }
}
