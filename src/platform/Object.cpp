/*
 * Gives each object its life token and forwards object operations to the current engine. Component
 * searches run over the engine's live objects, with the caller's matcher deciding when to stop.
 */
#include "platform/Object.h"

#include "platform/Component.h"
#include "platform/Engine.h"

Object::Object() : token_(std::make_shared<int>(0)) {}
Object::~Object() = default;

GameObject& Object::Instantiate(const Template& t, Vector3 position, Quaternion rotation,
                                Transform* parent) {
  return Engine::Current().Instantiate(t, position, rotation, parent);
}

void Object::Destroy(Object& target, float delaySeconds) {
  // The engine has separate overloads for objects and components, so the runtime type picks one.
  if (auto* o = dynamic_cast<GameObject*>(&target)) {
    Engine::Current().Destroy(*o, delaySeconds);
  } else if (auto* c = dynamic_cast<Component*>(&target)) {
    Engine::Current().Destroy(*c, delaySeconds);
  }
}

void Object::DontDestroyOnLoad(GameObject& object) { Engine::Current().DontDestroyOnLoad(object); }

void Object::FindFirst(const std::function<bool(Component&)>& match) {
  Engine::Current().ForEachLiveObject([&](GameObject& o) {
    for (const auto& c : o.Components()) {
      // Returning false ends the whole walk; a matcher that always refuses therefore visits every
      // candidate, as FindObjectsOfType needs.
      if (!c->IsDestroying() && match(*c)) return false;
    }
    return true;
  });
}
