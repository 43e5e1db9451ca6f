// A motor whose body a navigation agent carries only turns it: it never moves the body itself.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/GameObject.h"
#include "platform/characters/HumanoidMotor.h"
#include "platform/physics/Rigidbody.h"

namespace {

using CarriedMotor = EngineTest;

TEST_F(CarriedMotor, TurnsTowardTheMotionButLeavesThePositionToTheAgent) {
  GameObject& walker = GameObject::Create("walker");
  Rigidbody& body = walker.AddComponent<Rigidbody>();
  body.SetKinematic(true);
  HumanoidMotor& motor = walker.AddComponent<HumanoidMotor>();
  motor.movesBody = false;
  Frames(1);
  for (int i = 0; i < 60; ++i) {
    motor.Move({1.2f, 0, 0}, false, false);
    Frames(1);
  }
  EXPECT_NEAR(walker.GetTransform().Position().x, 0.0f, 1e-5f);
  EXPECT_NEAR(walker.GetTransform().Position().z, 0.0f, 1e-5f);
  EXPECT_GT(Vector3::Dot(walker.GetTransform().Forward(), Vector3::Right()), 0.99f) << "it faces its motion";
  EXPECT_TRUE(motor.IsGrounded());

  // Turned away by something else while its pace holds: it turns back to its motion.
  walker.GetTransform().SetRotation(Quaternion::Euler(0, 180, 0));
  for (int i = 0; i < 60; ++i) {
    motor.Move({1.2f, 0, 0}, false, false);
    Frames(1);
  }
  EXPECT_GT(Vector3::Dot(walker.GetTransform().Forward(), Vector3::Right()), 0.99f) << "it faces its motion again";

  motor.movesBody = true;  // the same motor carrying its own body slides it
  for (int i = 0; i < 60; ++i) {
    motor.Move({1.2f, 0, 0}, false, false);
    Frames(1);
  }
  EXPECT_GT(walker.GetTransform().Position().x, 0.8f);
}

}  // namespace
