/*
 * Works out world poses on demand by recursing up the parents, since only local position, rotation
 * and scale are stored. World setters convert into the parent's space first, then stamp this
 * transform alone as changed; descendants notice because LastChange looks up the chain.
 */
#include "platform/Transform.h"

#include <algorithm>
#include <cassert>

#include "platform/GameObject.h"

Vector3 Transform::Position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Changed();
}

Quaternion Transform::Rotation() const {
  return parent_ ? (parent_->Rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion q) {
  q = q.Normalized();
  localRotation_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q;
  Changed();
}

// Multiplies scales axis by axis and ignores rotation, so it is only approximate below a rotated
// parent with uneven scale.
Vector3 Transform::LossyScale() const {
  return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vector3 q = localRotation_.Inverse() * (p - localPosition_);
  // An axis with zero scale gives 0 instead of dividing by zero: scale (2, 0, 1) turns (4, 3, 5)
  // into (2, 0, 5).
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(q.x, localScale_.x), safeDiv(q.y, localScale_.y), safeDiv(q.z, localScale_.z)};
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
  Vector3 dir = target - Position();
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
  Quaternion delta = Quaternion::Euler(eulerDeg);
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * delta);
  } else {
    // Multiplying on the left turns about world axes; on the right, as above, about local ones.
    SetRotation(delta * Rotation());
  }
}

void Transform::Rotate(Vector3 axis, float angleDeg, Space space) {
  Quaternion delta = Quaternion::AngleAxis(angleDeg, axis);
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * delta);
  } else {
    SetRotation(delta * Rotation());
  }
}

void Transform::Translate(Vector3 delta, Space space) {
  SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  assert(parent != this && "an object cannot be its own parent");
  // IsChildOf counts the transform itself, so this also rejects self-parenting when asserts are
  // compiled out.
  if (parent && parent->IsChildOf(*this)) {
    assert(false && "SetParent would make a cycle");
    return;
  }
  // Read before relinking, because both are derived from the old parent. Local scale is left as it
  // is, so world scale can change.
  Vector3 worldPos = Position();
  Quaternion worldRot = Rotation();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  Changed();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
  owner_->OnParentChanged();
}

std::uint64_t Transform::LastChange() const {
  std::uint64_t latest = changedAt_;
  // Stamps share one counter, so a reparented transform's new stamp exceeds those of the ancestors
  // it left, and the reading still grows.
  for (const Transform* t = parent_; t; t = t->parent_) latest = std::max(latest, t->changedAt_);
  return latest;
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  std::string_view head = path, rest;
  if (auto slash = path.find('/'); slash != std::string_view::npos) {
    head = path.substr(0, slash);
    rest = path.substr(slash + 1);
  }
  for (Transform* child : children_) {
    if (child->GetGameObject().Name() == head) {
      // The first child with a matching name decides: for "a/b", a later sibling also named "a" is
      // not tried if the first lacks "b".
      return rest.empty() ? child : child->Find(rest);
    }
  }
  return nullptr;
}
