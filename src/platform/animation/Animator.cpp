/*
 * Plays a state machine described by a shared, constant controller, while this object holds the
 * running part: parameter values, its own state behaviours, and the current and incoming states
 * with their clocks. Tick advances the clocks, then either finishes a running blend or looks for a
 * transition to fire, and last moves the object by root motion. Behaviours are called in the
 * middle of this and may change the state through Play, so the code after a callback reads the
 * state fields again.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cassert>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/StateMachineBehaviour.h"

namespace {

// Every condition must hold, so a transition without conditions passes at once. A value equal to
// the threshold satisfies neither Greater nor Less.
bool Holds(const AnimatorController::Transition& t, const std::vector<float>& values) {
  for (const AnimatorController::Condition& c : t.conditions) {
    const float v = values[static_cast<size_t>(c.parameter)];
    switch (c.mode) {
      case AnimatorController::ConditionMode::If: if (v == 0) return false; break;
      case AnimatorController::ConditionMode::IfNot: if (v != 0) return false; break;
      case AnimatorController::ConditionMode::Greater: if (!(v > c.threshold)) return false; break;
      case AnimatorController::ConditionMode::Less: if (!(v < c.threshold)) return false; break;
    }
  }
  return true;
}

}  // namespace

Animator::Animator() = default;

Animator::~Animator() {
  if (slot_ >= 0) {
    if (AnimationSystem* s = AnimationSystem::Current()) s->Unregister(*this);
  }
}

void Animator::OnEnable() { AnimationSystem::Get().Register(*this); }

void Animator::OnDisable() {
  if (AnimationSystem* s = AnimationSystem::Current()) s->Unregister(*this);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // Enter and Exit call behaviours while walking behaviours_, which this method clears.
  assert(inCallback_ == 0 && "a state behaviour may not swap its animator's controller");
  controller_ = std::move(controller);
  values_.clear();
  behaviours_.clear();
  // An index of -1 means not started; the first Tick then enters the default state.
  current_ = next_ = -1;
  currentSeconds_ = nextSeconds_ = blendSeconds_ = blendDuration_ = 0;
  deltaPosition_ = Vector3::Zero();
  reported_.clear();
  if (!controller_) return;
  // values_ runs parallel to the controller's parameter list, so an index from FindParameter works
  // in both.
  for (const auto& p : controller_->Parameters()) values_.push_back(p.defaultValue);
  behaviours_.resize(controller_->States().size());
  // make() runs for this animator, while the controller itself stays shared and constant.
  for (const auto& [state, make] : controller_->Behaviours()) behaviours_[static_cast<size_t>(state)].push_back(make());
}

// ---------------------------------------------------------------- parameters

int Animator::Param(std::string_view name, bool wantBool) const {
  // Returns the index only when the name exists and its type is the one asked for, otherwise -1,
  // which setters ignore and getters answer with false or 0. Asking for a bool under a float's
  // name, for example, gives -1.
  const int index = controller_ ? controller_->FindParameter(name) : -1;
  const bool typeOk = index >= 0 && (controller_->Parameters()[static_cast<size_t>(index)].type ==
                                     AnimatorController::ParameterType::Bool) == wantBool;
  if (typeOk) return index;
  // Each bad name is logged once until the controller is set again, since scripts may ask every
  // frame.
  if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
    reported_.emplace_back(name);
    const std::string owner = "Animator on '" + GetGameObject().Name() + "': ";
    if (!controller_) {
      Debug::LogError(owner + "no controller, so no parameter '" + std::string(name) + "'");
    } else if (index < 0) {
      Debug::LogError(owner + "no parameter named '" + std::string(name) + "'");
    } else {
      Debug::LogError(owner + "parameter '" + std::string(name) + "' is not a " + (wantBool ? "bool" : "float"));
    }
  }
  return -1;
}

void Animator::SetBool(std::string_view name, bool value) {
  // Bools share the float array as 1 and 0, which is what the If and IfNot conditions test.
  if (int i = Param(name, true); i >= 0) values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
  const int i = Param(name, true);
  return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (int i = Param(name, false); i >= 0) values_[static_cast<size_t>(i)] = value;
}

float Animator::GetFloat(std::string_view name) const {
  const int i = Param(name, false);
  return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}

// ---------------------------------------------------------------- state

AnimatorStateInfo Animator::InfoOf(int state, float seconds) const {
  AnimatorStateInfo info;
  if (!controller_ || state < 0) return info;
  const AnimatorController::State& s = controller_->States()[static_cast<size_t>(state)];
  info.index = state;
  info.name = s.name;
  info.lengthSeconds = s.lengthSeconds;
  info.loop = s.loop;
  // The result is not wrapped: 3 seconds into a 2-second state gives 1.5, so whole loops stay
  // visible.
  info.normalizedTime = seconds / s.lengthSeconds;
  return info;
}

AnimatorStateInfo Animator::CurrentState() const { return InfoOf(current_, currentSeconds_); }
AnimatorStateInfo Animator::NextState() const { return InfoOf(next_, nextSeconds_); }

CharacterPose Animator::Pose() const {
  CharacterPose pose;
  const AnimatorStateInfo now = CurrentState();
  pose.state = now.index;
  pose.stateName = now.name;
  pose.phase = now.Phase();
  if (next_ >= 0) {
    const AnimatorStateInfo next = NextState();
    pose.nextState = next.index;
    pose.nextStateName = next.name;
    pose.nextPhase = next.Phase();
    // The weight of the incoming state: 0.1 seconds into a 0.25-second blend gives 0.4.
    pose.blend = blendDuration_ > 0 ? std::clamp(blendSeconds_ / blendDuration_, 0.0f, 1.0f) : 1.0f;
  }
  return pose;
}

void Animator::Enter(int state) {
  const AnimatorStateInfo info = InfoOf(state, 0);
  // A counter rather than a flag, because a behaviour may call Play and so enter another callback
  // before this one returns.
  ++inCallback_;
  for (auto& b : behaviours_[static_cast<size_t>(state)]) b->OnStateEnter(*this, info);
  --inCallback_;
}

void Animator::Exit(int state, float seconds) {
  const AnimatorStateInfo info = InfoOf(state, seconds);
  ++inCallback_;
  for (auto& b : behaviours_[static_cast<size_t>(state)]) b->OnStateExit(*this, info);
  --inCallback_;
}

// The state being left hears its exit before the new one hears its enter, both as the blend
// begins: a behaviour pair such as "root motion off here, on again when leaving" then leaves
// the switch right whatever the two states are.
void Animator::BeginTransition(int to, float durationSeconds) {
  // Copied first because an instant switch overwrites both fields before Exit needs them.
  const int from = current_;
  const float fromSeconds = currentSeconds_;
  // During a timed blend current_ remains the state being left; Tick promotes next_ when the blend
  // is over. With a duration of zero the switch is complete here.
  if (durationSeconds > 0) {
    next_ = to;
    nextSeconds_ = 0;
    blendSeconds_ = 0;
    blendDuration_ = durationSeconds;
  } else {
    current_ = to;
    currentSeconds_ = 0;
  }
  Exit(from, fromSeconds);
  Enter(to);
}

// Switches at once, without a blend. An unknown name returns false and changes nothing, and naming
// the current state restarts it from zero with an exit and an enter. Called before the first Tick,
// it takes the place of the default state.
bool Animator::Play(std::string_view state) {
  const int index = controller_ ? controller_->FindState(state) : -1;
  if (index < 0) return false;
  const int from = current_;
  const float fromSeconds = currentSeconds_;
  const int blending = next_;
  current_ = index;
  currentSeconds_ = 0;
  next_ = -1;
  if (from >= 0) Exit(from, fromSeconds);
  if (blending >= 0 && blending != from) Exit(blending, nextSeconds_);
  Enter(index);
  return true;
}

void Animator::Tick(float deltaSeconds) {
  // Cleared before the early returns, so the value describes this tick alone and is zero when
  // nothing moved.
  deltaPosition_ = Vector3::Zero();
  if (!controller_ || controller_->States().empty() || !(deltaSeconds > 0)) return;
  const auto& states = controller_->States();
  if (current_ < 0) {
    current_ = controller_->DefaultState();
    currentSeconds_ = 0;
    Enter(current_);
    if (current_ < 0) return;
  }
  // A negative speed counts as 0, so time stops but never runs backwards.
  const float dt = deltaSeconds * std::max(0.0f, speed);
  currentSeconds_ += dt * states[static_cast<size_t>(current_)].speed;
  if (next_ >= 0) {
    nextSeconds_ += dt * states[static_cast<size_t>(next_)].speed;
    // The blend follows the animator's speed but not the states' own: with dt 0.04 and a state
    // speed of 0.5, the state advances 0.02 and the blend 0.04.
    blendSeconds_ += dt;
    if (blendSeconds_ >= blendDuration_) {
      current_ = next_;
      // The new state keeps the time it played during the blend, so its motion doesn't jump. No
      // transition is tested in this tick; the next one does that.
      currentSeconds_ = nextSeconds_;
      next_ = -1;
    }
  } else {
    // Transitions from any state first, then the current state's own, in the order given.
    const float normalized = currentSeconds_ / states[static_cast<size_t>(current_)].lengthSeconds;
    const AnimatorController::Transition* fire = nullptr;
    // The first match wins, so the controller's order sets the priority within each pass.
    for (int pass = 0; pass < 2 && !fire; ++pass) {
      for (const auto& t : controller_->Transitions()) {
        if (t.from != (pass == 0 ? AnimatorController::AnyState : current_)) continue;
        if (pass == 0 && t.to == current_) continue;  // no restarting from "any"
        // As the time is not wrapped, an exit time of 0.9 stays satisfied in every later loop and
        // not just near the end of each.
        if (t.hasExitTime && normalized < t.exitTime) continue;
        if (Holds(t, values_)) {
          fire = &t;
          break;
        }
      }
    }
    // Fired after the search, because the callbacks it triggers may change current_, which the
    // loop compares against.
    if (fire) BeginTransition(fire->to, fire->durationSeconds);
  }

  if (applyRootMotion && current_ >= 0) {
    Vector3 v = states[static_cast<size_t>(current_)].rootVelocity;
    if (next_ >= 0) {
      const float w = blendDuration_ > 0 ? std::clamp(blendSeconds_ / blendDuration_, 0.0f, 1.0f) : 1.0f;
      // Velocities mix by blend weight: 2 and 4 at weight 0.25 give 2 * 0.75 + 4 * 0.25 = 2.5.
      v = v * (1 - w) + states[static_cast<size_t>(next_)].rootVelocity * w;
    }
    if (v.SqrMagnitude() > 0) {
      Transform& t = GetTransform();
      // The velocity is in the object's own axes, so the rotation turns it towards where the
      // object faces. dt already includes the animator's speed, and the states' own speeds don't
      // affect the distance.
      deltaPosition_ = t.Rotation() * (v * dt);
      t.SetPosition(t.Position() + deltaPosition_);
    }
  }
}
