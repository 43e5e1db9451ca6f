// An object of a scene: a transform, a name, a tag, a layer, an active flag and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"
#include "platform/Transform.h"

class Component;
class Scene;

class GameObject final : public Object {
 public:
  // Creates an empty active object in the scene that objects are being made in now: the
  // scene being built during a load, else the active scene.
  static GameObject& Create(std::string name = "GameObject");
  // The first active object with this tag, or nullptr.
  static GameObject* FindWithTag(std::string_view tag);
  // The first active object with this name, or nullptr.
  static GameObject* Find(std::string_view name);

  ~GameObject() override;

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  Scene& GetScene() const { return *scene_; }

  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }  // [Limit: 0..31]
  void SetLayer(int layer) { layer_ = layer; }

  // Show and hide. Hiding disables every component below it and stops their routines.
  void SetActive(bool active);
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  // Destroy() has been asked for this object or an ancestor.
  bool IsDestroying() const { return destroying_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDead(*c)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDead(*c)) out.push_back(t);
    }
    return out;
  }
  // This object first, then its descendants depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children()) {
      if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent()) {
      if (T* c = t->GetGameObject().GetComponent<T>()) return c;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class Transform;
  explicit GameObject(std::string name, Scene& scene);
  void Attach(std::unique_ptr<Component> component);
  void OnParentChanged();
  static bool IsDead(const Component& c);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.Children()) {
      child->GetGameObject().CollectInChildren(out, includeInactive);
    }
  }

  Transform transform_;
  Scene* scene_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool live_ = false;  // active in the hierarchy of a running scene, lifecycle not held back
  bool destroying_ = false;
  bool dead_ = false;  // every component has had OnDestroy; freed at the end of the frame
  std::vector<std::unique_ptr<Component>> components_;
};

// Shows or hides the object behind `object` (its SetActive); nothing once it is gone. For the
// screens, which keep their panels and buttons as handles.
inline void SetShown(const Handle<GameObject>& object, bool shown) {
  if (GameObject* o = object.Get()) o->SetActive(shown);
}
