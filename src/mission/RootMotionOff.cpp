/*
 * Switches root motion by state entry and exit; exit sets it to true whatever it was before.
 */
#include "mission/RootMotionOff.h"

#include "platform/animation/Animator.h"

void RootMotionOff::OnStateEnter(Animator& animator, const AnimatorStateInfo& state) {
  (void)state;
  animator.applyRootMotion = false;
}

void RootMotionOff::OnStateExit(Animator& animator, const AnimatorStateInfo& state) {
  (void)state;
  animator.applyRootMotion = true;
}
