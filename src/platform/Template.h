// A template of an object: a named recipe that builds an object tree, for Instantiate.
#pragma once

#include <functional>
#include <string>

class GameObject;

class Template {
 public:
  using Recipe = std::function<GameObject&()>;
  Template() = default;
  Template(std::string name, Recipe recipe) : name_(std::move(name)), recipe_(std::move(recipe)) {}

  const std::string& Name() const { return name_; }
  bool IsSet() const { return static_cast<bool>(recipe_); }
  // Builds the tree in the current creation scene and returns its root. Use Instantiate.
  GameObject& Build() const { return recipe_(); }

 private:
  std::string name_;
  Recipe recipe_;
};
