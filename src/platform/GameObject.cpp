/*
 * Ties a scene object to the running engine: it changes its own flag, component list or scene
 * first, then has the engine act on the new state. Creation and lookups go through
 * Engine::Current() too, so an engine must exist. Whether an object is active is computed from its
 * ancestors on each query, not cached.
 */
#include "platform/GameObject.h"

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Handle.h"
#include "platform/Scene.h"

GameObject::GameObject(std::string name, Scene& scene) : transform_(*this), scene_(&scene) {
  SetName(std::move(name));
}

// Defined here because destroying components_ needs the complete Component type, which the header
// only forward-declares.
GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name) { return Engine::Current().NewObject(std::move(name)); }

GameObject* GameObject::FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  Engine::Current().ForEachLiveObject([&](GameObject& o) {
    if (o.CompareTag(tag)) found = &o;
    // Returning false ends the visit, so a match in the active scene wins over one in the
    // persistent scene.
    return found == nullptr;
  });
  return found;
}

GameObject* GameObject::Find(std::string_view name) {
  GameObject* found = nullptr;
  Engine::Current().ForEachLiveObject([&](GameObject& o) {
    if (o.Name() == name) found = &o;
    return found == nullptr;
  });
  return found;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Engine::Current().RefreshHierarchy(*this);
}

bool GameObject::ActiveInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->Parent()) {
    if (!t->GetGameObject().activeSelf_) return false;
  }
  return true;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  // Taken before the move below, which leaves the pointer null.
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  Engine::Current().OnComponentAdded(c);
}

void GameObject::OnParentChanged() {
  // A child follows its parent's scene, so the whole tree loads and unloads together.
  Transform* parent = transform_.Parent();
  // An object detached to the root has no parent and stays in its current scene.
  if (parent && parent->GetGameObject().scene_ != scene_) scene_->MoveTree(*this, *parent->GetGameObject().scene_);
  Engine::Current().RefreshHierarchy(*this);
  // Tell the moved tree; walk a copy, a callback may change it.
  std::vector<Component*> heard;
  transform_.VisitTree([&heard](Transform& t) {
    for (const auto& c : t.GetGameObject().components_) {
      if (c->enabledCalled_) heard.push_back(c.get());
    }
  });
  for (Component* c : heard) {
    Handle<Component> live(c);
    if (live && c->enabledCalled_) c->OnTransformParentChanged();
  }
}

bool GameObject::IsDead(const Component& c) { return c.dead_; }
