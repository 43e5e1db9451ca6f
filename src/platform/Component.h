// A part of a GameObject. Components have an enabled flag and the lifecycle hooks every part
// shares; Behaviour (Behaviour.h) adds the per-frame and physics callbacks of scripts.
#pragma once

#include <string>
#include <string_view>

#include "platform/Object.h"

class GameObject;
class Transform;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& GetGameObject() const { return *owner_; }
  Transform& GetTransform() const;
  const std::string& Tag() const;
  bool CompareTag(std::string_view tag) const;
  template <class T>
  T* GetComponent() const;

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, on an object active in the hierarchy, in a running scene.
  bool IsActiveAndEnabled() const { return enabledCalled_; }
  // Destroy() has been asked for; the component goes at the end of the frame.
  bool IsDestroying() const { return destroying_; }

 protected:
  // Lifecycle, in the order the engine calls them:
  //   Awake      once, when the object is first active in a running scene (even if disabled)
  //   OnEnable   each time the component becomes enabled on an active object
  //   Start      once, at the start of the next frame, before the first frame callback (Behaviour)
  //   ...        frame callbacks (Behaviour.h)
  //   OnDisable  each time it stops being enabled on an active object, and before OnDestroy
  //   OnDestroy  once, when it is destroyed (only if Awake ran)
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // OnTransformParentChanged: after SetParent changed the parent of this object or of an
  // ancestor, on every enabled component of the moved tree (physics re-homes its parts).
  virtual void OnTransformParentChanged() {}

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
  bool destroying_ = false;
  bool dead_ = false;  // OnDestroy ran; memory goes at the end of the frame
};

#include "platform/GameObject.h"

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
