// The engine-owned animation system (Order 400): ticks every enabled Animator once a frame,
// at the end of the frame, with the frame's game time (nothing plays while the time scale is 0).
#pragma once

#include <vector>

#include "platform/EngineSystem.h"

class Animator;

class AnimationSystem final : public EngineSystem {
 public:
  AnimationSystem() = default;
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  static AnimationSystem& Get();
  static AnimationSystem* Current();

  int Order() const override { return 400; }
  void EndFrame() override;
  void Update(float deltaSeconds);
  int AnimatorCount() const { return count_; }

  // ---- used by Animator ----
  void Register(Animator& animator);
  void Unregister(Animator& animator);

 private:
  std::vector<Animator*> animators_;  // holes (null) while a tick runs, packed after it
  int count_ = 0;
  bool ticking_ = false;
  bool holes_ = false;
};
