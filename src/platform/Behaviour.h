// A script: a component the frame calls. The frame, in order (docs/DESIGN.md tells the rest):
//   1. scene loading slices, web and advert callbacks (engine systems)
//   2. Start of every behaviour enabled since the last frame
//   3. fixed steps of 0.02 s game time, each: FixedUpdate, one physics step, then
//      OnTriggerEnter / OnTriggerStay / OnTriggerExit and OnCollisionEnter
//   4. input
//   5. Update
//   6. routines and delayed calls due this frame
//   7. LateUpdate
//   8. end-of-frame destruction, then a retry of saved progress the disk refused
//   9. render
// Only behaviours that override FixedUpdate, Update or LateUpdate are called for them.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/TimedRoutine.h"

class Collider;
struct Collision;

// A named operation of a behaviour class, for delayed calls by name.
template <class T>
struct NamedMethod {
  std::string_view name;
  void (T::*method)();
};

class Behaviour : public Component {
 public:
  Behaviour() = default;
  ~Behaviour() override;

  // Runs `routine` at once up to its first wait; it then belongs to this behaviour and ends
  // when it returns or when this behaviour's object is deactivated or destroyed.
  void StartCoroutine(TimedRoutine routine);
  void StopAllCoroutines();
  // Calls the operation registered under `method` after `delaySeconds` of game time.
  // An unknown name logs one error line when it falls due.
  void Invoke(std::string_view method, float delaySeconds);
  void CancelInvoke();
  // Runs the operation registered under `name` now; false when this class has none.
  virtual bool CallByName(std::string_view name);

 protected:
  virtual void Start() {}
  virtual void FixedUpdate() { wantsFixedUpdate_ = false; }
  virtual void Update() { wantsUpdate_ = false; }
  virtual void LateUpdate() { wantsLateUpdate_ = false; }

  // Physics, after each fixed step. `other` is the collider that entered, stays or left.
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerStay(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }
  virtual void OnCollisionEnter(Collision& collision) { (void)collision; }
  // The pointer was pressed on this object's collider.
  virtual void OnMouseDown() {}

  // Helper for CallByName overrides: looks `name` up in a class's table.
  template <class T>
  bool CallFromTable(std::span<const NamedMethod<T>> table, std::string_view name) {
    for (const auto& m : table) {
      if (m.name == name) {
        (static_cast<T*>(this)->*m.method)();
        return true;
      }
    }
    return false;
  }

 private:
  friend class Engine;
  friend class BehaviourMessages;
  bool started_ = false;
  bool wantsFixedUpdate_ = true;
  bool wantsUpdate_ = true;
  bool wantsLateUpdate_ = true;
};

// Engine-side delivery of physics and pointer messages to a behaviour (physics, input).
class BehaviourMessages {
 public:
  static void TriggerEnter(Behaviour& b, Collider& other) { b.OnTriggerEnter(other); }
  static void TriggerStay(Behaviour& b, Collider& other) { b.OnTriggerStay(other); }
  static void TriggerExit(Behaviour& b, Collider& other) { b.OnTriggerExit(other); }
  static void CollisionEnter(Behaviour& b, Collision& collision) { b.OnCollisionEnter(collision); }
  static void MouseDown(Behaviour& b) { b.OnMouseDown(); }
};
