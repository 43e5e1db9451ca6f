/*
 * Keeps an agent's settings and passes its path and motion calls to the NavMeshSystem it
 * registered with. A slot_ of 0 or more is what allows system_ to be used; without one, queries
 * give a resting answer and setters only store their value.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <algorithm>
#include <limits>

#include "platform/navigation/NavMeshSystem.h"

NavMeshAgent::~NavMeshAgent() {
  if (slot_ >= 0) {
    if (NavMeshSystem* s = NavMeshSystem::Current()) s->Unregister(*this);
  }
}

void NavMeshAgent::OnEnable() { NavMeshSystem::Get().Register(*this); }

void NavMeshAgent::OnDisable() {
  if (NavMeshSystem* s = NavMeshSystem::Current()) s->Unregister(*this);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  return slot_ >= 0 && system_->RequestDestination(*this, target);
}

void NavMeshAgent::ResetPath() {
  if (slot_ >= 0) system_->ResetPath(*this);
  // Cleared even when unregistered, so RemainingDistance then reads 0.
  hasDestination_ = false;
  arrived_ = false;
}

bool NavMeshAgent::PathPending() const { return slot_ >= 0 && system_->PathPending(*this); }

bool NavMeshAgent::IsPathPartial() const { return slot_ >= 0 && system_->PathPartial(*this); }

float NavMeshAgent::RemainingDistance() const {
  if (!hasDestination_) return 0;
  // Infinity, so an agent with a destination but no slot is not taken for one that has arrived.
  if (slot_ < 0) return std::numeric_limits<float>::infinity();
  return system_->RemainingDistance(*this);
}

Vector3 NavMeshAgent::DesiredVelocity() const {
  return slot_ >= 0 ? system_->DesiredVelocity(*this) : Vector3::Zero();
}

Vector3 NavMeshAgent::Velocity() const { return slot_ >= 0 ? system_->Velocity(*this) : Vector3::Zero(); }

Vector3 NavMeshAgent::NextPosition() const {
  return slot_ >= 0 ? system_->AgentPosition(*this) : GetTransform().Position();
}

bool NavMeshAgent::Warp(Vector3 position) {
  if (slot_ < 0) return false;
  return system_->Warp(*this, position);
}

void NavMeshAgent::PushParams() {
  if (slot_ >= 0) system_->PushParams(*this);
}

void NavMeshAgent::SetSpeed(float metresPerSecond) {
  // With 0 as the first argument, std::max also turns NaN into 0.
  speed_ = std::max(0.0f, metresPerSecond);
  PushParams();
}

void NavMeshAgent::SetAcceleration(float metresPerSecond2) {
  acceleration_ = std::max(0.0f, metresPerSecond2);
  PushParams();
}

void NavMeshAgent::SetRadius(float metres) {
  // Kept at 1 cm or more, since the crowd needs a body with some size.
  radius_ = std::max(0.01f, metres);
  PushParams();
}

void NavMeshAgent::SetHeight(float metres) {
  height_ = std::max(0.01f, metres);
  PushParams();
}

void NavMeshAgent::SetAreaMask(int mask) {
  areaMask_ = mask;
  PushParams();
}
