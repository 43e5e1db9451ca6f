// Plays a character's state machine (AnimatorController): parameters set by scripts drive
// transitions between states; each state has a normalized time; behaviours attached to a
// state hear it entered and left; the pose goes to the front end. The AnimationSystem ticks
// every enabled animator once a frame with game time; a disabled animator holds still.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/animation/AnimatorStateInfo.h"
#include "platform/animation/CharacterPose.h"

class AnimatorController;
class StateMachineBehaviour;

class Animator : public Component {
 public:
  // The states' root velocity moves the object (see AnimatorController::State).
  bool applyRootMotion = false;
  float speed = 1.0f;  // playback rate of every state [>= 0]

  Animator();
  ~Animator() override;

  // Starts over in the controller's default state (entered on the next tick), with default
  // parameters and fresh behaviours. Not from inside a state behaviour's callback.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return controller_.get(); }

  // ---- parameters ----
  // An unknown name, or one of the other type, changes nothing and logs one error line per
  // name for this animator; reads of it give false / 0.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;

  // ---- state ----
  AnimatorStateInfo CurrentState() const;
  AnimatorStateInfo NextState() const;  // index -1 unless blending
  bool IsInTransition() const { return next_ >= 0; }
  // Switches to `state` now, without a blend: exit, then enter. False for an unknown name.
  bool Play(std::string_view state);
  CharacterPose Pose() const;
  // How far root motion moved the object in the last tick (world, m).
  Vector3 DeltaPosition() const { return deltaPosition_; }

  // Advances by `deltaSeconds` of game time. The AnimationSystem calls it.
  void Tick(float deltaSeconds);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationSystem;
  int Param(std::string_view name, bool wantBool) const;
  AnimatorStateInfo InfoOf(int state, float seconds) const;
  void Enter(int state);
  void Exit(int state, float seconds);
  void BeginTransition(int to, float durationSeconds);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<float> values_;  // per parameter; bools are 0 or 1
  std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours_;  // per state
  int current_ = -1;           // -1 until the first tick enters the default state
  float currentSeconds_ = 0;   // in the current state, scaled by its speed
  int next_ = -1;
  float nextSeconds_ = 0;
  float blendSeconds_ = 0;
  float blendDuration_ = 0;
  Vector3 deltaPosition_;
  int inCallback_ = 0;
  int slot_ = -1;              // place in the AnimationSystem's list
  mutable std::vector<std::string> reported_;  // unknown names already logged
};
