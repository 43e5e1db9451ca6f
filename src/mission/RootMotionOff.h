// On an animation state: root motion off while the state plays, on again when it ends.
#pragma once

#include "platform/animation/StateMachineBehaviour.h"

class RootMotionOff : public StateMachineBehaviour {
 public:
  void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
  void OnStateExit(Animator& animator, const AnimatorStateInfo& state) override;
};
