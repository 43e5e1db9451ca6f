/*
 * Ticks registered animators from a packed array in which each animator remembers its own index in
 * slot_, with -1 for unregistered. That index lets Unregister work without a search.
 */
#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Time.h"
#include "platform/animation/Animator.h"

AnimationSystem::~AnimationSystem() {
  // Animators may outlive the system; with slot_ at -1 their destructors skip unregistering.
  for (Animator* a : animators_) {
    if (a) a->slot_ = -1;
  }
}

AnimationSystem& AnimationSystem::Get() { return Engine::Current().GetOrCreateSystem<AnimationSystem>(); }

AnimationSystem* AnimationSystem::Current() {
  return Engine::Exists() ? Engine::Current().FindSystem<AnimationSystem>() : nullptr;
}

void AnimationSystem::EndFrame() { Update(Time::DeltaTime()); }

void AnimationSystem::Update(float deltaSeconds) {
  if (!(deltaSeconds > 0)) return;
  // A state behaviour may enable or disable animators while we walk: new ones wait for the
  // next frame, gone ones leave a hole.
  ticking_ = true;
  const size_t count = animators_.size();
  // Indexing stays valid when Register makes the vector reallocate during the walk.
  for (size_t i = 0; i < count; ++i) {
    if (Animator* a = animators_[i]) a->Tick(deltaSeconds);
  }
  ticking_ = false;
  if (holes_) {
    holes_ = false;
    std::erase(animators_, nullptr);
    // Squeezing out holes shifts later entries: in [A, null, C], C moves from slot 2 to 1.
    for (size_t i = 0; i < animators_.size(); ++i) animators_[i]->slot_ = static_cast<int>(i);
  }
}

void AnimationSystem::Register(Animator& animator) {
  if (animator.slot_ >= 0) return;
  animator.slot_ = static_cast<int>(animators_.size());
  animators_.push_back(&animator);
  ++count_;
}

void AnimationSystem::Unregister(Animator& animator) {
  if (animator.slot_ < 0) return;
  const size_t slot = static_cast<size_t>(animator.slot_);
  animator.slot_ = -1;
  // The count is kept apart because the array's size includes holes during a tick.
  --count_;
  if (ticking_) {
    animators_[slot] = nullptr;
    holes_ = true;
    return;
  }
  // The last animator fills the gap: removing A from [A, B, C] gives [C, B].
  if (slot + 1 != animators_.size()) {
    animators_[slot] = animators_.back();
    animators_[slot]->slot_ = static_cast<int>(slot);
  }
  animators_.pop_back();
}
