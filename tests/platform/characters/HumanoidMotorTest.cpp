/*
 * Puts people with a capsule, a HumanoidMotor and a dynamic, kinematic or missing Rigidbody into
 * small scenes and measures where they go. Move only states a wish (velocity, crouch, jump); the
 * motion itself comes with the fixed steps that follow, one per frame here. A wish to walk or jump
 * counts only on the ground, so the walking and jumping tests settle for a few steps before they
 * ask. A second fixture seats a WalkingCharacter in a car and checks that what is switched off for
 * the ride comes back as it was.
 */
#include "platform/characters/HumanoidMotor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "TestSupport.h"
#include "platform/GameObject.h"
#include "platform/characters/WalkingCharacter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/MeshRenderer.h"

namespace {

// A person-sized capsule with a body and a motor, standing on a ground box (or in the air).
class Motor : public EngineTest {
 public:
  enum class Body { Dynamic, Kinematic, None };

 protected:
  void Steps(int n) { Frames(n, 0.02f); }  // one fixed step a frame

  void Ground(int layer = Layers::kDefault) {
    GameObject& g = GameObject::Create("ground");
    g.SetLayer(layer);
    // The box is 1 m thick, so centring it at -0.5 puts its top at y = 0, the height at which
    // people are placed.
    g.GetTransform().SetPosition({0, -0.5f, 0});
    g.AddComponent<BoxCollider>().SetSize({100, 1, 100});
  }
  HumanoidMotor& Person(Vector3 at, Body kind = Body::Dynamic, int layer = Layers::kPedestrian) {
    GameObject& p = GameObject::Create("person");
    p.SetLayer(layer);
    p.GetTransform().SetPosition(at);
    if (kind != Body::None) {
      Rigidbody& body = p.AddComponent<Rigidbody>();
      body.SetMass(70);
      body.SetKinematic(kind == Body::Kinematic);
    }
    CapsuleCollider& capsule = p.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.75f);
    // Half of 1.75, so the capsule's lower end is at the object's origin and `at` is where the
    // feet are.
    capsule.SetCenter({0, 0.875f, 0});
    return p.AddComponent<HumanoidMotor>();
  }
  static Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
};

struct WalkCase {
  const char* name;
  Motor::Body body;
  int layer;          // the person's layer; the ground is on Default
  Vector3 asked;      // m/s
  Vector3 expected;   // m/s over the ground
};

class WalksByTheDesiredVelocity : public Motor, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalksByTheDesiredVelocity, OnTheGroundAndFacesTheMotion) {
  const WalkCase& c = GetParam();
  Ground();
  HumanoidMotor& motor = Person({0, 0, 0}, c.body, c.layer);
  Steps(10);  // settle on the ground
  ASSERT_TRUE(motor.IsGrounded());
  const Vector3 start = motor.GetTransform().Position();
  // 50 steps of 0.02 s are one second, so the metres moved compare directly with the m/s expected.
  for (int i = 0; i < 50; ++i) {
    motor.Move(c.asked, false, false);
    Steps(1);
  }
  const Vector3 moved = Flat(motor.GetTransform().Position() - start);  // one second
  EXPECT_NEAR(moved.x, c.expected.x, 0.1f);
  EXPECT_NEAR(moved.z, c.expected.z, 0.1f);
  EXPECT_NEAR(motor.GetTransform().Position().y, start.y, 0.05f) << "neither sinks nor hops";
  EXPECT_TRUE(motor.IsGrounded());
  // A zero vector has no direction to face, so a person who should stand still is not checked for
  // it.
  if (c.expected.SqrMagnitude() > 0) {
    EXPECT_GT(Vector3::Dot(motor.GetTransform().Forward(), c.expected.Normalized()), 0.99f);
    EXPECT_NEAR(motor.ForwardAmount(), c.expected.Magnitude() / motor.maxSpeed, 1e-3f);
  }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// An upward wish is dropped, not turned into extra speed: {0, 3, -1} walks at 1. One NaN voids the
// whole wish, so the valid z of 1 is not walked either. In the last two rows the person shares the
// ground's layer, so the layer cannot tell them apart and the motor has to leave its own capsule
// out when it looks for ground.
INSTANTIATE_TEST_SUITE_P(
    Cases, WalksByTheDesiredVelocity,
    ::testing::Values(
        WalkCase{"Walking", Motor::Body::Dynamic, Layers::kPedestrian, {1.5f, 0, 0}, {1.5f, 0, 0}},
        WalkCase{"UpwardPartIsIgnored", Motor::Body::Dynamic, Layers::kPedestrian, {0, 3, -1}, {0, 0, -1}},
        WalkCase{"CappedAtMaxSpeed", Motor::Body::Dynamic, Layers::kPedestrian, {0, 0, 10}, {0, 0, 4}},
        WalkCase{"NotANumberStandsStill", Motor::Body::Dynamic, Layers::kPedestrian, {kNaN, 0, 1}, {0, 0, 0}},
        WalkCase{"KinematicBodySlides", Motor::Body::Kinematic, Layers::kPedestrian, {1, 0, 1}, {1, 0, 1}},
        WalkCase{"WithoutABodyItSlides", Motor::Body::None, Layers::kPedestrian, {0, 0, 1}, {0, 0, 1}},
        WalkCase{"OnTheDefaultLayerLikeItsGround", Motor::Body::Dynamic, Layers::kDefault, {1, 0, 0}, {1, 0, 0}},
        WalkCase{"WithoutABodyOnTheDefaultLayer", Motor::Body::None, Layers::kDefault, {1, 0, 0}, {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Motor, TurnsTowardTheMotionAtItsTurnSpeed) {
  Ground();
  HumanoidMotor& motor = Person({0, 0, 0});
  motor.turnSpeedDegrees = 90;
  Steps(10);
  motor.Move({-1, 0, 0}, false, false);  // a quarter turn to the left
  // One Move is enough, as the wish holds through the steps that follow: 25 x 0.02 s x 90
  // degrees/s is 45 degrees.
  Steps(25);                              // half a second: half of it
  EXPECT_NEAR(Quaternion::Angle(motor.GetTransform().Rotation(), Quaternion::Identity()), 45.0f, 2.0f);
  // 55 steps are 1.1 s, more than the 1 s a quarter turn takes, so the turn must stop at its
  // target and not swing past it.
  Steps(30);
  EXPECT_GT(Vector3::Dot(motor.GetTransform().Forward(), Vector3(-1, 0, 0)), 0.999f);
}

TEST_F(Motor, JumpsOnceFromTheGroundButNotWhileCrouching) {
  struct Case {
    bool crouch;
    bool rises;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    Ground();
    HumanoidMotor& motor = Person({0, 0, 0});
    Steps(10);
    const float ground = motor.GetTransform().Position().y;
    motor.Move({0, 0, 0}, c.crouch, true);
    EXPECT_EQ(motor.IsCrouching(), c.crouch);
    float highest = ground;
    for (int i = 0; i < 25; ++i) {
      Steps(1);
      // The peak is kept, as the body may already be coming down when the half second ends.
      highest = std::max(highest, motor.GetTransform().Position().y);
    }
    if (c.rises) {
      EXPECT_GT(highest, ground + 0.5f);
    } else {
      EXPECT_LT(highest, ground + 0.02f);
    }
    // Two more seconds with no new Move: a jump asked for once must be used up, not repeated on
    // landing.
    Steps(100);
    EXPECT_NEAR(motor.GetTransform().Position().y, ground, 0.05f) << "lands, and does not jump again";
    EXPECT_TRUE(motor.IsGrounded());
    Object::Destroy(motor.GetGameObject());
    Object::Destroy(*GameObject::Find("ground"));
    // Lets both objects go before the next round, which builds a ground of the same name.
    Steps(1);
  }
}

TEST_F(Motor, InTheAirItIsNotGroundedAndCannotSteer) {
  HumanoidMotor& motor = Person({0, 20, 0});
  motor.Move({3, 0, 0}, false, false);
  // 0.2 s of free fall is about 0.2 m, enough to get below 19.9.
  Steps(10);
  EXPECT_FALSE(motor.IsGrounded());
  EXPECT_LT(motor.GetTransform().Position().y, 19.9f) << "falls";
  EXPECT_NEAR(motor.GetTransform().Position().x, 0.0f, 1e-3f);
  // Its own capsule, which the ground ray starts inside, is no ground either.
  HumanoidMotor& bodiless = Person({5, 20, 0}, Body::None, Layers::kDefault);
  Steps(2);
  EXPECT_FALSE(bodiless.IsGrounded());
}

TEST_F(Motor, OtherPeopleAreNotGround) {
  HumanoidMotor& below = Person({0, 0, 0}, Body::Kinematic);  // held where it stands
  // The capsule below reaches up to 1.75, so these feet start 0.05 m above a head, with no ground
  // box in the scene.
  HumanoidMotor& above = Person({0, 1.8f, 0});
  Steps(2);
  EXPECT_FALSE(above.IsGrounded());
  (void)below;
}

TEST_F(Motor, ADisabledMotorMovesNothing) {
  Ground();
  HumanoidMotor& motor = Person({0, 0, 0}, Body::Kinematic);
  Steps(5);
  motor.Move({2, 0, 0}, false, false);
  // The wish is already given when the motor is switched off; carried out, it would be 2 m in
  // these 50 steps.
  motor.SetEnabled(false);
  Steps(50);
  EXPECT_NEAR(motor.GetTransform().Position().x, 0.0f, 1e-4f);
}

// ---------------------------------------------------------------- sitting in a car

class Sitting : public EngineTest {
 protected:
  GameObject& car = GameObject::Create("car");
  GameObject& person = GameObject::Create("driver");
  // Members are built in the order they are declared, so `person` has to stay above `walker`.
  WalkingCharacter& walker = person.AddComponent<WalkingCharacter>();

  Sitting() {
    car.GetTransform().SetPosition({10, 0, 5});
    person.GetTransform().SetPosition({0, 0, 0});
    person.AddComponent<MeshRenderer>();
    person.AddComponent<CapsuleCollider>();
    person.AddComponent<Rigidbody>();
  }
};

TEST_F(Sitting, TheCharacterRidesAlongHiddenAndGetsOutBesideTheCar) {
  EXPECT_FALSE(walker.IsInCar());
  walker.SitIn(&car);
  EXPECT_TRUE(walker.IsInCar());
  EXPECT_EQ(walker.Car(), &car);
  EXPECT_FALSE(person.GetComponent<MeshRenderer>()->IsEnabled()) << "hidden";
  EXPECT_FALSE(person.GetComponent<CapsuleCollider>()->IsEnabled()) << "does not push the car";
  EXPECT_TRUE(person.GetComponent<Rigidbody>()->IsKinematic());
  // No frame runs before the check, so the person has to move with the car's transform and not by
  // a later update.
  car.GetTransform().SetPosition({30, 0, 5});
  EXPECT_NEAR(person.GetTransform().Position().x, 30.0f, 1e-4f) << "rides along";

  // Null means getting out. The check fixes the distance at 2 m but not the side of the car.
  walker.SitIn(nullptr);
  EXPECT_FALSE(walker.IsInCar());
  EXPECT_EQ(person.GetTransform().Parent(), nullptr);
  EXPECT_NEAR(Vector3::Distance(person.GetTransform().Position(), {30, 0, 5}), 2.0f, 1e-3f) << "beside it";
  EXPECT_TRUE(person.GetComponent<MeshRenderer>()->IsEnabled());
  EXPECT_TRUE(person.GetComponent<CapsuleCollider>()->IsEnabled());
  EXPECT_FALSE(person.GetComponent<Rigidbody>()->IsKinematic()) << "as it was before it got in";
}

TEST_F(Sitting, WhatWasOffBeforeStaysOffAndChangingCarsKeepsIt) {
  person.GetComponent<MeshRenderer>()->SetEnabled(false);
  person.GetComponent<Rigidbody>()->SetKinematic(true);
  GameObject& other = GameObject::Create("other car");
  walker.SitIn(&car);
  // The capsule is off by now because of the first car. If this call noted the present state
  // afresh, getting out would leave the capsule off, so what was noted on first getting in has to
  // last through the change.
  walker.SitIn(&other);  // straight from one to the other
  EXPECT_EQ(walker.Car(), &other);
  walker.SitIn(nullptr);
  EXPECT_FALSE(person.GetComponent<MeshRenderer>()->IsEnabled());
  EXPECT_TRUE(person.GetComponent<Rigidbody>()->IsKinematic());
  EXPECT_TRUE(person.GetComponent<CapsuleCollider>()->IsEnabled());
  walker.SitIn(nullptr);  // already out: nothing happens
  EXPECT_FALSE(walker.IsInCar());
}

}  // namespace
