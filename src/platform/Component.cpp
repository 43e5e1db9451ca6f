/*
 * Answers object queries through the owner and reports enabled changes to the engine.
 */
#include "platform/Component.h"

#include "platform/Engine.h"

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
const std::string& Component::Tag() const { return owner_->Tag(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is already set when the engine refreshes; without an owner only the flag changes.
  if (owner_) Engine::Current().RefreshComponent(*this);
}
