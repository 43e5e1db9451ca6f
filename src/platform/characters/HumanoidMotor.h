// Moves an upright character (a capsule rigid body with its rotation frozen) by a desired
// velocity: on the ground it walks at that velocity and turns toward the motion; crouch and
// jump are flags the animated body shows. The pedestrians' navigation gives the velocity.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Math.h"

class Rigidbody;

class HumanoidMotor : public Behaviour {
 public:
  float turnSpeedDegrees = 360;   // deg/s toward the motion
  float jumpSpeed = 4.5f;         // m/s upward when jumping from the ground
  float groundCheckDistance = 0.3f;  // metres below the feet
  float maxSpeed = 4.0f;          // m/s [Limit: > 0]
  // False when something else carries the body (a navigation agent that updates its position):
  // the motor then only turns it toward the motion and keeps the pace for the animation.
  bool movesBody = true;

  // Desired horizontal velocity in m/s (y ignored). Applied on the next fixed step.
  void Move(Vector3 velocity, bool crouch, bool jump);

  bool IsGrounded() const { return grounded_; }
  bool IsCrouching() const { return crouch_; }
  // Forward speed as a fraction of maxSpeed, for the walk animation.
  float ForwardAmount() const { return forwardAmount_; }

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  Vector3 desired_;
  bool crouch_ = false;
  bool jump_ = false;
  bool grounded_ = true;
  float forwardAmount_ = 0;
  // The pace the body last finished turning to, and the rotation it reached: while both hold
  // there is nothing left to turn.
  Vector3 facedPace_;
  Quaternion faced_;
  bool turned_ = false;
};
