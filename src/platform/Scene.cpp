/*
 * Picks the parentless objects out of the owned list, and moves a tree between scenes by handing
 * over each unique_ptr, so the objects keep their addresses.
 */
#include "platform/Scene.h"

#include <algorithm>

#include "platform/Component.h"
#include "platform/GameObject.h"

Scene::Scene(std::string name) : name_(std::move(name)) {}
Scene::~Scene() = default;

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> roots;
  for (const auto& o : objects_) {
    if (!o->GetTransform().Parent()) roots.push_back(o.get());
  }
  return roots;
}

void Scene::MoveTree(GameObject& root, Scene& to) {
  root.GetTransform().VisitTree([this, &to](Transform& t) {
    GameObject* o = &t.GetGameObject();
    auto it = std::find_if(objects_.begin(), objects_.end(), [o](const std::unique_ptr<GameObject>& p) { return p.get() == o; });
    // An object owned by another scene stays there, though the walk still visits its children.
    if (it == objects_.end()) return;
    to.objects_.push_back(std::move(*it));
    objects_.erase(it);
    o->scene_ = &to;
  });
}
