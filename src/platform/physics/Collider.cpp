#include "platform/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

Collider::Collider() = default;

Collider::~Collider() {
  if (registered_ && world_) world_->Unregister(*this);
}

void Collider::SetCenter(Vector3 local) {
  if (!(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z))) return;
  center_ = local;
  ShapeChanged();
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == trigger_) return;
  // A collider that changes kind leaves the world and comes back: its trigger pairs end
  // with their exits, and the new kind meets what it overlaps from the next step.
  const bool wasIn = TakeOutOfWorld();
  trigger_ = trigger;
  if (wasIn) PutBackInWorld();
}

bool Collider::TakeOutOfWorld() {
  if (!registered_) return false;
  world_->Unregister(*this);
  return true;
}

void Collider::PutBackInWorld() {
  if (IsActiveAndEnabled() && !registered_) world_->Register(*this);
}

GameObject& Collider::ReportedObject() const {
  return body_ ? body_->GetGameObject() : GetGameObject();
}

void Collider::ShapeChanged() {
  if (registered_) world_->MarkChanged(*this);
}

void Collider::OnEnable() { PhysicsWorld::Get().Register(*this); }

void Collider::OnTransformParentChanged() {
  if (registered_) world_->ParentChanged(*this);
}

void Collider::OnDisable() {
  if (registered_) world_->Unregister(*this);
}
