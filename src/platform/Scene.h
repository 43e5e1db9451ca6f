// A loaded scene: the objects it owns, in the order they were made.
#pragma once

#include <memory>
#include <string>
#include <vector>

class GameObject;

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  // Running scenes call their objects' lifecycle; a scene being built does not yet.
  bool IsRunning() const { return running_; }
  int ObjectCount() const { return static_cast<int>(objects_.size()); }
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
  std::vector<GameObject*> RootObjects() const;

 private:
  friend class Engine;
  friend class GameObject;
  // Hands `root` and every object below it that this scene owns to `to`, which then owns them.
  void MoveTree(GameObject& root, Scene& to);

  std::string name_;
  bool running_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
};
