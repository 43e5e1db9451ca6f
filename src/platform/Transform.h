// Where an object stands: local position, rotation and scale under an optional parent.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Math.h"

class GameObject;

enum class Space { World, Self };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& GetGameObject() const { return *owner_; }

  // World space.
  Vector3 Position() const;
  void SetPosition(Vector3 p);
  Quaternion Rotation() const;
  void SetRotation(Quaternion q);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }  // degrees
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
  Vector3 LossyScale() const;

  // Parent space.
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Changed();
  }
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q.Normalized();
    Changed();
  }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Changed();
  }

  // When the world pose or scale last may have changed: a number that grows each time this
  // transform's position, rotation or scale is set (to any value, the same one included), it
  // gets another parent, or any of that happens to an ancestor. Two equal readings mean it has
  // not moved in between, so whoever follows it (the physics, each step) needs to work out its
  // world pose only when the reading changes. Costs a walk up the parents.
  std::uint64_t LastChange() const;

  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }

  // Turns forward toward `target`. A target at this position changes nothing (no NaN).
  void LookAt(Vector3 target, Vector3 worldUp = Vector3::Up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::Up()) {
    LookAt(target.Position(), worldUp);
  }
  // Rotates by Euler angles in degrees, about local axes (Space::Self) or world axes.
  void Rotate(Vector3 eulerDeg, Space space = Space::Self);
  void Rotate(Vector3 axis, float angleDeg, Space space = Space::Self);
  void Translate(Vector3 delta, Space space = Space::Self);

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return Rotation().Inverse() * world; }

  // Hierarchy. SetParent keeps the world pose when `worldPositionStays`.
  Transform* Parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform& GetChild(int index) const { return *children_.at(static_cast<size_t>(index)); }
  const std::vector<Transform*>& Children() const { return children_; }
  Transform& Root();
  bool IsChildOf(const Transform& ancestor) const;
  // Direct child by name, or a path of names separated by '/'; nullptr when absent.
  Transform* Find(std::string_view path) const;
  // Calls `visit(Transform&)` for this transform and every one below it, each parent before
  // its children. `visit` must not change the hierarchy: collect what to change, then change it.
  template <class F>
  void VisitTree(F&& visit);

 private:
  friend class GameObject;
  friend class Engine;
  void Changed() { changedAt_ = ++changes_; }

  static inline std::uint64_t changes_ = 0;  // every transform's changes, counted
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  std::uint64_t changedAt_ = ++changes_;  // the count when this one's own pose or parent changed
};

template <class F>
void Transform::VisitTree(F&& visit) {
  std::vector<Transform*> stack{this};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    visit(*t);
    for (Transform* child : t->children_) stack.push_back(child);
  }
}
