/*
 * Runs coroutines and delayed calls on a small behaviour and follows them through the steps it
 * records. A started routine runs at once up to its first wait, and the tests then advance the
 * engine by frames or seconds to see when it resumes. They also change the time scale and
 * deactivate or destroy owners, which holds routines back or ends them.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"

namespace {

class Waiter : public Behaviour {
 public:
  std::vector<std::string> steps;
  int frames = 0;

  TimedRoutine Sequence() {
    steps.push_back("begin");
    co_await WaitForSeconds{1.0f};
    steps.push_back("after1s");
    co_await NextFrame{};
    steps.push_back("nextframe");
    co_await WaitForRealSeconds{1.0f};
    steps.push_back("real1s");
  }
  TimedRoutine Forever() {
    for (;;) {
      ++frames;
      co_await NextFrame{};
    }
  }
  void Ping() { steps.push_back("ping"); }
  bool CallByName(std::string_view name) override {
    // Delayed calls name their method by a string, which C++ cannot look up by itself, so a method
    // has to be listed here to be reachable.
    static constexpr NamedMethod<Waiter> table[] = {{"Ping", &Waiter::Ping}};
    return CallFromTable<Waiter>(table, name);
  }
};

}  // namespace

using Routines = EngineTest;

TEST_F(Routines, RunAtOnceToTheFirstWaitThenFollowGameTime) {
  Waiter& w = GameObject::Create("w").AddComponent<Waiter>();
  w.StartCoroutine(w.Sequence());
  EXPECT_EQ(w.steps, (std::vector<std::string>{"begin"}));
  // One second is 60 frames here: after 59 the wait still holds, and the next frame ends it.
  Frames(59);
  EXPECT_EQ(w.steps.size(), 1u);
  Frames(1);
  EXPECT_EQ(w.steps.back(), "after1s");
  Frames(1);
  EXPECT_EQ(w.steps.back(), "nextframe");
}

TEST_F(Routines, GameSecondsStandStillAtTimeScaleZeroRealSecondsDoNot) {
  Waiter& w = GameObject::Create("w").AddComponent<Waiter>();
  w.StartCoroutine(w.Sequence());
  Time::SetTimeScale(0);
  Seconds(3);
  EXPECT_EQ(w.steps.size(), 1u) << "game-time wait held by the pause";
  Time::SetTimeScale(1);
  // About 63 frames: 60 for the wait and one more for NextFrame, which leaves the routine inside
  // its wait in real time.
  Seconds(1.05);
  EXPECT_EQ(w.steps.back(), "nextframe");
  Time::SetTimeScale(0);
  Seconds(1.05);
  EXPECT_EQ(w.steps.back(), "real1s");
}

TEST_F(Routines, EndWithTheirOwnerDeactivatedOrDestroyed) {
  GameObject& a = GameObject::Create("a");
  Waiter& wa = a.AddComponent<Waiter>();
  wa.StartCoroutine(wa.Forever());
  GameObject& b = GameObject::Create("b");
  Waiter& wb = b.AddComponent<Waiter>();
  wb.StartCoroutine(wb.Forever());
  Frames(3);
  // One pass inside StartCoroutine and one for each of the three frames.
  EXPECT_EQ(wa.frames, 4);
  EXPECT_EQ(engine().RunningRoutineCount(), 2);
  a.SetActive(false);
  Object::Destroy(b);
  Frames(3);
  EXPECT_EQ(wa.frames, 4);
  EXPECT_EQ(engine().RunningRoutineCount(), 0);
  a.SetActive(true);
  Frames(3);
  EXPECT_EQ(wa.frames, 4) << "a stopped routine does not come back with its object";
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
  GameObject& a = GameObject::Create("a");
  Waiter& w = a.AddComponent<Waiter>();
  a.SetActive(false);
  LogCapture log;
  w.StartCoroutine(w.Sequence());
  EXPECT_TRUE(w.steps.empty());
  EXPECT_TRUE(log.ContainsError("inactive"));
}

TEST_F(Routines, DelayedCallsByName) {
  Waiter& w = GameObject::Create("w").AddComponent<Waiter>();
  w.Invoke("Ping", 0.5f);
  w.Invoke("Nope", 0.5f);
  // Capturing starts after both calls to Invoke, so the error for Nope has to come when the call
  // falls due, not when it is requested.
  LogCapture log;
  Seconds(0.4);
  EXPECT_TRUE(w.steps.empty());
  Seconds(0.2);
  EXPECT_EQ(w.steps, (std::vector<std::string>{"ping"}));
  EXPECT_TRUE(log.ContainsError("Nope"));
  w.Invoke("Ping", 0.5f);
  Object::Destroy(w.GetGameObject());
  Seconds(1);  // the pending call goes with its owner
}
