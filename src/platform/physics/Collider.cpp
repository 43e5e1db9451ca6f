#include "platform/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

// The physics world is made with the first collider, which a scene's load slice makes, rather
// than when that collider wakes with its scene: making Bullet's world takes some milliseconds,
// which would lengthen the frame the scene starts in.
Collider::Collider() {
  if (Engine::Exists()) PhysicsWorld::Get();
}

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

Collider::Span Collider::SpanAlong(Vector3 worldAxis) const {
  const Transform& t = GetTransform();
  const Vector3 centre = t.TransformPoint(center_);
  const float mid = Vector3::Dot(centre, worldAxis);
  if (!registered_ || !shape_) return {mid, mid};
  // The shape stands at the collider's centre, turned as its object is (its scale is in it).
  const Quaternion rotation = t.Rotation();
  if (shape_->isConvex()) {
    const auto& convex = static_cast<const btConvexShape&>(*shape_);
    const btVector3 local = ToBt(rotation.Inverse() * worldAxis);
    const float reach = static_cast<float>(local.dot(convex.localGetSupportingVertex(local)));
    const float back = static_cast<float>(local.dot(convex.localGetSupportingVertex(-local)));
    return {mid + back, mid + reach};
  }
  btVector3 low, high;
  shape_->getAabb(ToBt(centre, rotation), low, high);
  const Vector3 middle = FromBt((low + high) * 0.5f);
  const Vector3 half = FromBt((high - low) * 0.5f);
  const float extent = std::fabs(worldAxis.x) * half.x + std::fabs(worldAxis.y) * half.y + std::fabs(worldAxis.z) * half.z;
  const float at = Vector3::Dot(middle, worldAxis);
  return {at - extent, at + extent};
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
