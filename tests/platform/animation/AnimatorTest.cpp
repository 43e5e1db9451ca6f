/*
 * Runs a small state machine, built by Passenger(), on real Animators and checks which state
 * plays, what the pose reports and which behaviours are called. The usual course is to set
 * parameters, let time pass, then read the state and the journal that the recorders fill in the
 * order of their calls. Time passes in two ways: Frames and Seconds run the engine, which ticks
 * the enabled animators with scaled time, while a direct Tick moves one animator by an exact
 * amount. No state is current before the first tick, so tests run one frame before they look.
 */
#include "platform/animation/Animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/StateMachineBehaviour.h"

namespace {

using Mode = AnimatorController::ConditionMode;
using Type = AnimatorController::ParameterType;

// Writes "Enter:State" and "Exit:State" into a shared journal.
class StateRecorder : public StateMachineBehaviour {
 public:
  // The journal is borrowed, not owned: it must outlive each animator that carries a recorder.
  explicit StateRecorder(std::vector<std::string>* journal) : journal_(journal) {}
  void OnStateEnter(Animator&, const AnimatorStateInfo& s) override { journal_->push_back("Enter:" + std::string(s.name)); }
  void OnStateExit(Animator&, const AnimatorStateInfo& s) override { journal_->push_back("Exit:" + std::string(s.name)); }

 private:
  std::vector<std::string>* journal_;
};

// Root motion off while in its state, back on when leaving it.
class RootMotionSwitch : public StateMachineBehaviour {
 public:
  void OnStateEnter(Animator& a, const AnimatorStateInfo&) override { a.applyRootMotion = false; }
  // Leaving sets true whatever the flag was before, so a test that wants root motion off has to
  // clear it after the exit.
  void OnStateExit(Animator& a, const AnimatorStateInfo&) override { a.applyRootMotion = true; }
};

// A passenger: Idle -> Walk while "Walk" and "Walking"; back when "Walking" goes false; Sit on
// "Sit"; a fall from any state above "Speed" 8, back to Idle once the fall has played.
std::shared_ptr<AnimatorController> Passenger(std::vector<std::string>* journal) {
  auto c = std::make_shared<AnimatorController>();
  const int walk = c->AddParameter("Walk", Type::Bool);
  // Starts true, so setting "Walk" alone is enough to set off.
  const int walking = c->AddParameter("Walking", Type::Bool, 1);
  const int sit = c->AddParameter("Sit", Type::Bool);
  const int speed = c->AddParameter("Speed", Type::Float);
  // Indexes follow the order of adding, from 0. No default state is named, so the machine starts
  // in Idle, the first one; the loop over 0 to 3 below counts on the same numbering.
  const int idleS = c->AddState({"Idle", 2.0f, true, 1.0f, {}});
  const int walkS = c->AddState({"Walk", 1.0f, true, 1.0f, {0, 0, 1.5f}});
  const int sitS = c->AddState({"Sit", 1.0f, true, 1.0f, {}});
  const int fallS = c->AddState({"Fall", 1.0f, false, 1.0f, {}});
  c->AddTransition({idleS, walkS, {{walk, Mode::If, 0}, {walking, Mode::If, 0}}, 0.2f});
  c->AddTransition({walkS, idleS, {{walking, Mode::IfNot, 0}}, 0.2f});
  c->AddTransition({idleS, sitS, {{sit, Mode::If, 0}}, 0});
  c->AddTransition({AnimatorController::AnyState, fallS, {{speed, Mode::Greater, 8}}, 0});
  // No condition, only an exit time of 1.0: it leaves after one full length, here 1 s.
  c->AddTransition({fallS, idleS, {}, 0, true, 1.0f});
  c->AddBehaviour(sitS, [] { return std::make_unique<RootMotionSwitch>(); });
  // The pointer is captured by value, because the factories are kept by the controller and outlive
  // this function.
  for (int s = 0; s < 4; ++s) c->AddBehaviour(s, [journal] { return std::make_unique<StateRecorder>(journal); });
  return c;
}

class AnimatorTest : public EngineTest {
 protected:
  Animator& MakeAnimator() {
    Animator& a = GameObject::Create("passenger").AddComponent<Animator>();
    a.SetController(Passenger(&j));
    return a;
  }
};

TEST_F(AnimatorTest, EntersTheDefaultStateOnItsFirstTickAndTimesItWithGameTime) {
  Animator& a = MakeAnimator();
  EXPECT_EQ(a.CurrentState().index, -1) << "nothing plays before the first tick";
  Frames(1);
  EXPECT_TRUE(a.CurrentState().IsName("Idle"));
  EXPECT_EQ(j, (std::vector<std::string>{"Enter:Idle"}));
  // The first frame's time counts too: 60 frames of 1/60 s make 1 s, and 1 / 2.0 gives 0.5. With
  // only 59 counted it would be 0.492 and miss the tolerance.
  Frames(59);
  EXPECT_NEAR(a.CurrentState().normalizedTime, 0.5f, 1e-3f) << "one second into a two-second idle";
  Frames(120);
  EXPECT_GT(a.CurrentState().normalizedTime, 1.0f) << "a looping state's normalized time goes on";
  EXPECT_LT(a.CurrentState().Phase(), 1.0f);
}

// `drive` runs after the first frame, so each journal begins with "Enter:Idle". `seconds` has to
// cover the last blend as well, as the test wants no transition under way at the end.
struct TransitionCase {
  const char* name;
  void (*drive)(Animator&);
  double seconds;
  const char* endState;
  std::vector<std::string> journal;
};

class Transitions : public AnimatorTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(Transitions, FollowTheParameters) {
  const TransitionCase& c = GetParam();
  Animator& a = MakeAnimator();
  Frames(1);
  c.drive(a);
  Seconds(c.seconds);
  EXPECT_TRUE(a.CurrentState().IsName(c.endState)) << "in " << a.CurrentState().name;
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_EQ(j, c.journal);
}

INSTANTIATE_TEST_SUITE_P(
    Passenger, Transitions,
    ::testing::Values(
        TransitionCase{"WalkStartsWalking", [](Animator& a) { a.SetBool("Walk", true); }, 0.5, "Walk",
                       {"Enter:Idle", "Exit:Idle", "Enter:Walk"}},
        TransitionCase{"EveryConditionMustHold",
                       [](Animator& a) {
                         a.SetBool("Walk", true);
                         a.SetBool("Walking", false);
                       },
                       0.5, "Idle", {"Enter:Idle"}},
        TransitionCase{"WalkingFalseStopsAtTheStandPoint",
                       [](Animator& a) {
                         a.SetBool("Walk", true);
                         // Long enough for the 0.2 s blend into Walk to end, so the way back
                         // starts from Walk itself.
                         a.Tick(0.5f);
                         a.SetBool("Walking", false);
                       },
                       0.5, "Idle", {"Enter:Idle", "Exit:Idle", "Enter:Walk", "Exit:Walk", "Enter:Idle"}},
        TransitionCase{"AFallFromAnyStateReturnsToIdleOnceItHasPlayed",
                       [](Animator& a) {
                         a.SetBool("Sit", true);
                         a.Tick(0.1f);
                         // Cleared, or Idle would go straight back to Sit after the fall.
                         a.SetBool("Sit", false);
                         a.SetFloat("Speed", 9);
                         a.Tick(0.1f);
                         // Back under 8, so the fall is not set off again; it plays for 1 s,
                         // within the 1.5 s that follow.
                         a.SetFloat("Speed", 0);
                       },
                       1.5, "Idle",
                       {"Enter:Idle", "Exit:Idle", "Enter:Sit", "Exit:Sit", "Enter:Fall", "Exit:Fall", "Enter:Idle"}},
        TransitionCase{"ExactlyTheThresholdIsNotAbove", [](Animator& a) { a.SetFloat("Speed", 8); }, 0.5, "Idle",
                       {"Enter:Idle"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, APoseBlendsIntoTheNextStateOverTheTransition) {
  Animator& a = MakeAnimator();
  Frames(1);
  a.SetBool("Walk", true);
  a.Tick(0.01f);  // the transition begins
  a.Tick(0.1f);   // halfway through its 0.2 s
  ASSERT_TRUE(a.IsInTransition());
  const CharacterPose pose = a.Pose();
  EXPECT_EQ(pose.stateName, "Idle");
  EXPECT_EQ(pose.nextStateName, "Walk");
  // The tick that starts the transition does not count towards it: 0.1 / 0.2 is 0.5, where 0.11 /
  // 0.2 would be 0.55. Walk is 1 s long, so its phase is 0.1 by now.
  EXPECT_NEAR(pose.blend, 0.5f, 1e-4f);
  EXPECT_NEAR(pose.nextPhase, 0.1f, 1e-4f);
  a.Tick(0.1f);
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_EQ(a.Pose().stateName, "Walk");
  EXPECT_EQ(a.Pose().nextState, -1);
  EXPECT_EQ(a.Pose().blend, 0.0f);
}

TEST_F(AnimatorTest, ADisabledAnimatorHoldsItsStateAndHearsNothing) {
  Animator& a = MakeAnimator();
  Frames(1);
  const float before = a.CurrentState().normalizedTime;
  a.SetEnabled(false);
  a.SetBool("Walk", true);
  Seconds(1);
  EXPECT_TRUE(a.CurrentState().IsName("Idle"));
  EXPECT_EQ(a.CurrentState().normalizedTime, before);
  EXPECT_EQ(j, (std::vector<std::string>{"Enter:Idle"}));
  EXPECT_TRUE(a.GetBool("Walk")) << "parameters still take values";
  a.SetEnabled(true);
  // The value set while disabled now takes effect, and 0.5 s leaves room for the 0.2 s blend.
  Seconds(0.5);
  EXPECT_TRUE(a.CurrentState().IsName("Walk"));
}

TEST_F(AnimatorTest, NothingPlaysWhileTheTimeScaleIsZero) {
  Animator& a = MakeAnimator();
  Frames(1);
  Time::SetTimeScale(0);
  a.SetBool("Walk", true);
  Seconds(1);
  EXPECT_TRUE(a.CurrentState().IsName("Idle"));
  Time::SetTimeScale(1);
  Seconds(0.5);
  EXPECT_TRUE(a.CurrentState().IsName("Walk"));
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectUnlessAStateBehaviourTurnsItOff) {
  Animator& a = MakeAnimator();
  a.applyRootMotion = true;
  a.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
  Frames(1);
  a.Play("Walk");
  Seconds(1);
  // The walk's 1.5 m/s along its own z comes out along world x after the quarter turn, so one
  // second gives 1.5.
  EXPECT_NEAR(a.GetTransform().Position().x, 1.5f, 0.05f);
  EXPECT_NEAR(a.GetTransform().Position().z, 0.0f, 1e-3f);
  // Play calls the exit and enter behaviours at once, without waiting for a tick.
  a.Play("Sit");
  EXPECT_FALSE(a.applyRootMotion) << "the sit state's behaviour turned it off on entering";
  a.Play("Walk");
  EXPECT_TRUE(a.applyRootMotion) << "and on again on leaving";
  a.applyRootMotion = false;
  const Vector3 held = a.GetTransform().Position();
  Seconds(1);
  EXPECT_EQ(a.GetTransform().Position(), held);
  EXPECT_EQ(a.DeltaPosition(), Vector3::Zero());
}

TEST_F(AnimatorTest, UnknownParametersAreReportedOncePerNameAndReadAsFalse) {
  Animator& a = MakeAnimator();
  LogCapture log;
  a.SetBool("Run", true);
  a.SetBool("Run", true);
  EXPECT_FALSE(a.GetBool("Run"));
  a.SetFloat("Walk", 2);  // a bool, not a float
  // One error for "Run", however often it is set or read, and one for the wrong type of "Walk".
  // The refused write leaves the bool as it was.
  EXPECT_EQ(log.CountErrors(), 2);
  EXPECT_TRUE(log.ContainsError("'Run'"));
  EXPECT_TRUE(log.ContainsError("'Walk' is not a float"));
  EXPECT_FALSE(a.GetBool("Walk"));
}

TEST_F(AnimatorTest, TheSystemTicksOnlyEnabledAnimators) {
  Animator& a = MakeAnimator();
  Animator& b = MakeAnimator();
  EXPECT_EQ(AnimationSystem::Get().AnimatorCount(), 2);
  b.SetEnabled(false);
  EXPECT_EQ(AnimationSystem::Get().AnimatorCount(), 1);
  // Disabling lowers the count at once; a destroyed object is given a frame to go.
  Object::Destroy(a.GetGameObject());
  Frames(1);
  EXPECT_EQ(AnimationSystem::Get().AnimatorCount(), 0);
}

}  // namespace
