// Base of everything a scene holds: a name and the life token that handles watch; and the
// engine's object operations (create from a template, destroy, keep across loads, find).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

class Component;
class GameObject;
class Template;
class Transform;

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Handles hold a weak reference to this token; it dies with the object.
  std::weak_ptr<void> LifeToken() const { return token_; }

  // Builds a copy of `t` at a world position and rotation, under `parent` if given. The
  // copy's behaviours wake (Awake, OnEnable) once the whole tree exists.
  static GameObject& Instantiate(const Template& t, Vector3 position, Quaternion rotation,
                                 Transform* parent = nullptr);
  // Destroys a GameObject (with its children) or a component at the end of this frame, or
  // after `delaySeconds` of game time.
  static void Destroy(Object& target, float delaySeconds = 0);
  // Moves an object's whole tree into the set that outlives scene loads.
  static void DontDestroyOnLoad(GameObject& object);

  // The first component of type T on an active object, or nullptr.
  template <class T>
  static T* FindObjectOfType() {
    T* found = nullptr;
    FindFirst([&found](Component& c) { return (found = dynamic_cast<T*>(&c)) != nullptr; });
    return found;
  }
  template <class T>
  static std::vector<T*> FindObjectsOfType() {
    std::vector<T*> all;
    FindFirst([&all](Component& c) {
      if (T* t = dynamic_cast<T*>(&c)) all.push_back(t);
      return false;
    });
    return all;
  }

 private:
  static void FindFirst(const std::function<bool(Component&)>& match);
  std::string name_;
  std::shared_ptr<int> token_;
};
