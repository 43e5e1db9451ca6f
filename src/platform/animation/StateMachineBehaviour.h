// A script attached to one state of an animator's state machine: told when the animator
// enters and leaves that state. Each animator gets its own copies (see AnimatorController).
#pragma once

#include "platform/animation/AnimatorStateInfo.h"

class Animator;

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;

  // The animator has entered the state (a transition into it has begun).
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) {
    (void)animator;
    (void)state;
  }
  // The animator has left the state (a transition out of it has begun, or Play switched away).
  // Disabling the animator is not leaving: it holds the state and tells nobody.
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state) {
    (void)animator;
    (void)state;
  }
};
