#include <gtest/gtest.h>

#include <functional>

#include "PhysicsFixture.h"
#include "platform/Handle.h"
#include "platform/physics/SphereCollider.h"

namespace {

// Moves its object by a fixed velocity every fixed step, as an animated or scripted object.
class Mover : public Behaviour {
 public:
  Vector3 velocity;

 protected:
  void FixedUpdate() override {
    GetTransform().SetPosition(GetTransform().Position() + velocity * Time::FixedDeltaTime());
  }
};

// Runs `action` on the first trigger enter it hears.
class OnEnter : public Behaviour {
 public:
  std::function<void(Collider&)> action;

 protected:
  void OnTriggerEnter(Collider& other) override {
    if (action) action(other);
  }
};

using Triggers = PhysicsTest;

struct PassCase {
  const char* name;
  // Builds the scene; returns the number of steps to run.
  std::function<int(Triggers&)> build;
};

// The zone is 4 m wide on x, the car a 1 m box: at 5 m/s (0.1 m a step) they overlap for
// about 50 steps.
constexpr int kOverlapSteps = 50;

class TriggerPass : public Triggers, public ::testing::WithParamInterface<PassCase> {};

TEST_P(TriggerPass, EntersOnceStaysOnceEveryStepAndExitsOnce) {
  const int steps = GetParam().build(*this);
  Steps(steps);

  for (const char* side : {"zone", "car"}) {
    SCOPED_TRACE(side);
    const auto enters = Of(side, "enter");
    const auto stays = Of(side, "stay");
    const auto exits = Of(side, "exit");
    ASSERT_EQ(enters.size(), 1u);
    ASSERT_EQ(exits.size(), 1u);
    const std::uint64_t first = enters[0].step;
    const std::uint64_t last = exits[0].step;
    // Every step strictly between the enter and the exit has exactly one stay.
    ASSERT_EQ(stays.size(), last - first - 1);
    for (size_t i = 0; i < stays.size(); ++i) EXPECT_EQ(stays[i].step, first + 1 + i);
    EXPECT_NEAR(static_cast<double>(last - first), kOverlapSteps, 2.0);
  }
  EXPECT_EQ(Of("zone", "enter")[0].other, "car");
  EXPECT_EQ(Of("car", "enter")[0].other, "zone");
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, TriggerPass,
    ::testing::Values(
        PassCase{"KinematicBodyMovedByItsTransform",
                 [](Triggers& t) {
                   t.Listen(t.Trigger("zone", {0, 0, 0}, {4, 2, 4}), "zone");
                   GameObject& car = t.Box("car", {-5, 0, 0});
                   t.Body(car, 1000, true);
                   car.AddComponent<Mover>().velocity = {5, 0, 0};
                   t.Listen(car, "car");
                   return 120;
                 }},
        PassCase{"MovingBodyCoasting",
                 [](Triggers& t) {
                   t.Listen(t.Trigger("zone", {0, 0, 0}, {4, 2, 4}), "zone");
                   GameObject& car = t.Box("car", {-5, 0, 0});
                   Rigidbody& rb = t.Body(car, 1000);
                   rb.SetUseGravity(false);
                   rb.SetVelocity({5, 0, 0});
                   t.Listen(car, "car");
                   return 120;
                 }},
        PassCase{"TriggerOnAKinematicBodyPassingASleepingBody",
                 [](Triggers& t) {
                   t.Ground();
                   GameObject& car = t.Box("car", {0, 0.5f, 0});
                   Rigidbody& rb = t.Body(car, 1000);
                   t.Listen(car, "car");
                   t.Steps(200);  // settles and falls asleep
                   EXPECT_TRUE(rb.IsSleeping());
                   GameObject& zone = t.Trigger("zone", {-5, 0.5f, 0}, {4, 2, 4});
                   t.Body(zone, 1, true);
                   zone.AddComponent<Mover>().velocity = {5, 0, 0};
                   t.Listen(zone, "zone");
                   return 120;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A walker moves a couple of centimetres a step; its box in the broadphase has room round it
// and is re-filed only now and then. Its meetings still begin and end within a few
// centimetres of where its shapes do: 1.5 m of walking to the first touch, 6.5 m to the last.
struct WalkCase {
  const char* name;
  std::function<void(Triggers&, Vector3 velocity)> build;  // "mover" walks into "still"
};

class SmallSteps : public Triggers, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(SmallSteps, MeetingsBeginAndEndWhereTheShapesDo) {
  const Vector3 velocity{1.2f, 0, 0};
  GetParam().build(*this, velocity);
  const std::uint64_t start = PhysicsWorld::Get().StepCount();
  Steps(330);
  const double stepM = velocity.x * 0.02;
  const auto enters = Of("still", "enter");
  const auto exits = Of("still", "exit");
  ASSERT_EQ(enters.size(), 1u);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_NEAR(static_cast<double>(enters[0].step - start), 1.5 / stepM, 2.5);
  EXPECT_NEAR(static_cast<double>(exits[0].step - start), 6.5 / stepM, 2.5);
}

INSTANTIATE_TEST_SUITE_P(
    Walkers, SmallSteps,
    ::testing::Values(
        WalkCase{"KinematicBodyIntoAZone",
                 [](Triggers& t, Vector3 velocity) {
                   t.Listen(t.Trigger("still", {0, 0, 0}, {4, 2, 4}), "still");
                   GameObject& walker = t.Box("mover", {-4, 0, 0});
                   t.Body(walker, 70, true).SetContactResponse(false);
                   walker.AddComponent<Mover>().velocity = velocity;
                 }},
        WalkCase{"TriggerOnAKinematicBodyPastARestingBody",
                 [](Triggers& t, Vector3 velocity) {
                   t.Ground();
                   GameObject& box = t.Box("still", {0, 0.5f, 0});
                   t.Body(box, 100);
                   t.Listen(box, "still");
                   t.Steps(200);  // settles and falls asleep
                   GameObject& feel = t.Trigger("mover", {-4, 0.5f, 0}, {4, 2, 4});
                   t.Body(feel, 1, true);
                   feel.AddComponent<Mover>().velocity = velocity;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Triggers, StaysComeOncePerFixedStepHoweverTheFramesFall) {
  Listen(Trigger("zone", {0, 0, 0}, {4, 4, 4}), "zone");
  GameObject& car = Box("car", {0, 0, 0});
  Body(car, 1, true);
  Steps(2);  // enter, then the first stay
  ASSERT_EQ(Count("zone", "enter"), 1);
  log.clear();

  Frames(1, 0.06f);  // three fixed steps in one frame
  EXPECT_EQ(Count("zone", "stay"), 3);
  Time::SetTimeScale(0);
  Frames(10);
  EXPECT_EQ(Count("zone", "stay"), 3) << "no steps, no stays while time stands still";
  Time::SetTimeScale(1);
  Frames(1, 1.0f / 60);
  Frames(1, 1.0f / 60);  // the accumulated 1/30 s gives one step
  EXPECT_EQ(Count("zone", "stay"), 4);
}

struct LeaveCase {
  const char* name;
  std::function<void(GameObject& zone, GameObject& car)> leave;
  int zoneExits;  // behaviours that are still active hear the exit
  int carExits;
};

class TriggerLeave : public Triggers, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(TriggerLeave, AColliderThatLeavesTheWorldInsideATriggerGetsItsExit) {
  GameObject& zone = Trigger("zone", {0, 0, 0}, {4, 4, 4});
  Listen(zone, "zone");
  GameObject& car = Box("car", {0, 0, 0});
  Body(car, 1, true);
  Listen(car, "car");
  Steps(5);
  ASSERT_EQ(Count("zone", "stay"), 4);

  GetParam().leave(zone, car);
  engine().Tick(0);  // the end of the frame applies a destruction
  EXPECT_EQ(Count("zone", "exit"), GetParam().zoneExits);
  EXPECT_EQ(Count("car", "exit"), GetParam().carExits);
  const size_t before = log.size();
  Steps(5);
  EXPECT_EQ(log.size(), before) << "nothing more once the pair has ended";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerLeave,
    ::testing::Values(
        LeaveCase{"ColliderDisabled", [](GameObject&, GameObject& car) { car.GetComponent<BoxCollider>()->SetEnabled(false); }, 1, 1},
        LeaveCase{"ObjectHidden", [](GameObject&, GameObject& car) { car.SetActive(false); }, 1, 0},
        LeaveCase{"ObjectDestroyed", [](GameObject&, GameObject& car) { Object::Destroy(car); }, 1, 0},
        LeaveCase{"ColliderDestroyed", [](GameObject&, GameObject& car) { Object::Destroy(*car.GetComponent<BoxCollider>()); }, 1, 1},
        LeaveCase{"TriggerDisabled", [](GameObject& zone, GameObject&) { zone.GetComponent<BoxCollider>()->SetEnabled(false); }, 1, 1},
        LeaveCase{"TriggerDestroyed", [](GameObject& zone, GameObject&) { Object::Destroy(zone); }, 0, 1},
        LeaveCase{"TriggerTurnedSolid", [](GameObject& zone, GameObject&) { zone.GetComponent<BoxCollider>()->SetTrigger(false); }, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Triggers, ADisabledColliderEntersAgainWhenEnabledInside) {
  Listen(Trigger("zone", {0, 0, 0}, {4, 4, 4}), "zone");
  GameObject& car = Box("car", {0, 0, 0});
  Body(car, 1, true);
  Steps(3);
  car.GetComponent<BoxCollider>()->SetEnabled(false);
  Steps(3);
  car.GetComponent<BoxCollider>()->SetEnabled(true);
  Steps(3);
  EXPECT_EQ(Count("zone", "enter"), 2);
  EXPECT_EQ(Count("zone", "exit"), 1);
  EXPECT_EQ(Count("zone", "stay"), 4);
}

TEST_F(Triggers, CallbacksMayDestroyDisableAndCreateWhileTheStepIsDelivered) {
  GameObject& zone = Trigger("zone", {0, 0, 0}, {6, 4, 6});
  Listen(zone, "zone");
  GameObject& a = Box("a", {-5, 0, 0});
  GameObject& b = Box("b", {-5, 0, 2});
  GameObject& c = Box("c", {-5, 0, -2});
  Handle<GameObject> made;
  for (GameObject* g : {&a, &b, &c}) Body(*g, 1, true);
  // On the first enter it hears, the zone destroys b, disables c's collider and creates a
  // new body inside itself.
  OnEnter& hook = zone.AddComponent<OnEnter>();
  hook.action = [&](Collider& other) {
    if (made) return;
    EXPECT_EQ(other.GetGameObject().Name(), "a");
    Object::Destroy(b);
    c.GetComponent<BoxCollider>()->SetEnabled(false);
    GameObject& n = Box("new", {0, 0, 0});
    Body(n, 1, true);
    made = n;
  };
  // All three arrive in the same step.
  for (GameObject* g : {&a, &b, &c}) g->GetTransform().SetPosition(g->GetTransform().Position() + Vector3(5, 0, 0));
  Steps(1);
  // a entered; b was still in the world during the walk and entered; c left before its enter
  // was delivered, so it neither entered nor exits; b exits when it is destroyed.
  std::vector<std::string> zoneSaw;
  for (const auto& e : log) zoneSaw.push_back(e.what + " " + e.other);
  EXPECT_EQ(zoneSaw, (std::vector<std::string>{"enter a", "enter b", "exit b"}));

  log.clear();
  Steps(1);
  zoneSaw.clear();
  for (const auto& e : log) zoneSaw.push_back(e.what + " " + e.other);
  EXPECT_EQ(zoneSaw, (std::vector<std::string>{"enter new", "stay a"}));

  // The zone destroys itself from its own callback: the others' exits still arrive.
  Listen(a, "a");
  log.clear();
  hook.action = [&](Collider&) {};
  zone.AddComponent<OnEnter>().action = [&](Collider&) { Object::Destroy(zone); };
  c.GetComponent<BoxCollider>()->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(Count("a", "exit"), 1);
  EXPECT_EQ(Count("zone", "exit"), 0);
}

struct MeetCase {
  const char* name;
  std::function<void(Triggers&, GameObject& visitor)> make;
  bool reacts;
};

class TriggerMeets : public Triggers, public ::testing::WithParamInterface<MeetCase> {};

TEST_P(TriggerMeets, ReactsToBodiesOnly) {
  Listen(Trigger("zone", {0, 0, 0}, {4, 4, 4}), "zone");
  GameObject& visitor = GameObject::Create("visitor");
  GetParam().make(*this, visitor);
  Steps(3);
  EXPECT_EQ(Count("zone", "enter"), GetParam().reacts ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TriggerMeets,
    ::testing::Values(
        MeetCase{"MovingBody", [](Triggers& t, GameObject& v) { v.AddComponent<SphereCollider>(); t.Body(v).SetUseGravity(false); }, true},
        MeetCase{"KinematicBody", [](Triggers& t, GameObject& v) { v.AddComponent<SphereCollider>(); t.Body(v, 1, true); }, true},
        MeetCase{"StaticCollider", [](Triggers&, GameObject& v) { v.AddComponent<SphereCollider>(); }, false},
        MeetCase{"AnotherTrigger", [](Triggers& t, GameObject& v) { v.AddComponent<SphereCollider>().SetTrigger(true); t.Body(v, 1, true); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Triggers, ATriggerOnABodyReportsToTheBodyAndNeverMeetsItsOwnParts) {
  // A passenger: a kinematic body with a solid capsule-ish box and a trigger child.
  GameObject& passenger = Box("passenger", {0, 0, 0});
  Body(passenger, 60, true);
  Listen(passenger, "passenger");
  GameObject& sensor = GameObject::Create("sensor");
  sensor.GetTransform().SetParent(&passenger.GetTransform(), false);
  sensor.AddComponent<SphereCollider>().SetRadius(1.5f);
  sensor.GetComponent<SphereCollider>()->SetTrigger(true);
  Listen(sensor, "sensor");
  Steps(3);
  EXPECT_TRUE(log.empty()) << "its own box is a part of the same body";

  GameObject& bus = Box("bus", {1.2f, 0, 0});
  Body(bus, 12000, true);
  Steps(2);
  EXPECT_EQ(Count("sensor", "enter"), 1);
  EXPECT_EQ(Count("passenger", "enter"), 1) << "the body's object hears its trigger too";
  EXPECT_EQ(Of("passenger", "enter")[0].other, "bus");
  EXPECT_EQ(sensor.GetComponent<SphereCollider>()->AttachedRigidbody(), passenger.GetComponent<Rigidbody>());
}

TEST_F(Triggers, ATriggerFollowsItsTransformWhenAScriptMovesIt) {
  GameObject& zone = Trigger("zone", {50, 0, 0}, {4, 4, 4});
  Listen(zone, "zone");
  GameObject& car = Box("car", {0, 0, 0});
  Body(car, 1, true);
  Steps(2);
  EXPECT_EQ(Count("zone", "enter"), 0);
  zone.GetTransform().SetPosition({0.5f, 0, 0});
  Steps(2);
  EXPECT_EQ(Count("zone", "enter"), 1);
  zone.GetTransform().SetLocalScale({0.1f, 0.1f, 0.1f});  // now 0.4 m, clear of the car
  zone.GetTransform().SetPosition({2, 0, 0});
  Steps(2);
  EXPECT_EQ(Count("zone", "exit"), 1);
}

}  // namespace
