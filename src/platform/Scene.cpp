/*
 * Lists a scene's parentless objects by scanning them all, in creation order.
 */
#include "platform/Scene.h"

#include "platform/Component.h"
#include "platform/GameObject.h"

Scene::Scene(std::string name) : name_(std::move(name)) {}
// Defined here because deleting the objects needs GameObject's full type.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> roots;
  for (const auto& o : objects_) {
    if (!o->GetTransform().Parent()) roots.push_back(o.get());
  }
  return roots;
}
