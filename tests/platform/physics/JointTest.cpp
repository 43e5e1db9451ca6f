/*
 * Hangs a bar from a hook by a Joint and checks that hinge and cone limits hold, and that the link
 * is made and dropped as the bodies change. Hang builds the scene and sets the joint up; a step
 * must run before IsConnected tells whether it took hold. Later steps move the bar while Gap and
 * Lean measure how well it is held. The body pointers live in the fixture, so each Hang replaces
 * the last pair.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"
#include "platform/Debug.h"
#include "platform/Object.h"
#include "platform/physics/Joint.h"

namespace {

// A 2 m bar hanging from a kinematic hook at (0, 5, 0), joined at its top end.
class JointTest : public PhysicsTest {
 protected:
  Rigidbody* hook = nullptr;
  Rigidbody* bar = nullptr;

  Joint& Hang(Joint::Kind kind) {
    hook = &Body(Box("hook", {0, 5.25f, 0}, {0.5f, 0.5f, 0.5f}), 1, true);
    GameObject& b = Box("bar", {0, 4, 0}, {0.2f, 2, 0.2f});
    bar = &Body(b, 5);
    Joint& j = b.AddComponent<Joint>();
    j.kind = kind;
    j.connectedBody = hook;
    // Local to the bar: 1 m up from its centre at y = 4 gives y = 5, the level of the hook's
    // underside.
    j.anchor = {0, 1, 0};
    j.axis = kind == Joint::Kind::Hinge ? Vector3::Right() : -Vector3::Up();
    return j;
  }
  float Gap(const Joint& j) const { return Vector3::Distance(j.AnchorOnThisBody(), j.AnchorOnConnectedBody()); }
  // Degrees the bar leans away from hanging straight down.
  float Lean() const {
    // The bar's own down, turned into world space; -down.y is the cosine of the lean, 0.866 at 30
    // degrees. Rounding can take it just past 1, where acos gives NaN, so it is clamped.
    const Vector3 down = bar->Rotation() * -Vector3::Up();
    return std::acos(std::clamp(-down.y, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
  }
};

struct HingeCase {
  const char* name;
  float lower, upper;  // degrees
  float spin;          // rad/s about +x given to the bar at the start
  float wantMin, wantMax;  // the range the hinge angle stays in, degrees
};

class HingeLimits : public JointTest, public ::testing::WithParamInterface<HingeCase> {};

TEST_P(HingeLimits, TheBarTurnsOnlyWithinTheLimitsAndStaysOnTheHook) {
  const HingeCase& c = GetParam();
  Joint& j = Hang(Joint::Kind::Hinge);
  j.lowerDegrees = c.lower;
  j.upperDegrees = c.upper;
  Steps(1);
  ASSERT_TRUE(j.IsConnected());
  bar->SetAngularVelocity({c.spin, 0, 0});
  float low = 1e9f, high = -1e9f, worstGap = 0;
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    const float a = j.HingeAngleDegrees();
    low = std::min(low, a);
    high = std::max(high, a);
    worstGap = std::max(worstGap, Gap(j));
    // The angle is the bar's own turn about the hinge axis.
    const Quaternion expected = Quaternion::AngleAxis(a, Vector3::Right());
    ASSERT_LT(Quaternion::Angle(bar->Rotation(), expected), 1.0f) << "step " << i;
  }
  EXPECT_GE(low, c.wantMin);
  EXPECT_LE(high, c.wantMax);
  EXPECT_LT(worstGap, 0.03f) << "metres between the two halves of the joint, even at the stops";
}

// The cases with a narrow range allow 3 degrees of overshoot past each limit, so 0 to 45 is
// checked as -3 to 48. The wide case allows none.
INSTANTIATE_TEST_SUITE_P(
    Swings, HingeLimits,
    ::testing::Values(HingeCase{"ForwardIntoTheUpperLimit", 0, 45, 4, -3, 48},
                      HingeCase{"BackwardAgainstTheLowerLimit", 0, 45, -4, -3, 48},
                      HingeCase{"FreeBothWays", -170, 170, 3, -170, 170},
                      HingeCase{"BackwardIntoANegativeRange", -60, 0, -4, -63, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JointTest, AConeTwistJointLimitsTheLean) {
  Joint& j = Hang(Joint::Kind::ConeTwist);
  j.swingDegrees = 30;
  j.twistDegrees = 10;
  Steps(1);
  ASSERT_TRUE(j.IsConnected());
  // Spin about z leans the bar to the side; with the twist axis along the bar, this works against
  // the swing limit rather than the twist limit.
  bar->SetAngularVelocity({0, 0, 8});  // a hard sideways kick
  float most = 0, worstGap = 0;
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    most = std::max(most, Lean());
    worstGap = std::max(worstGap, Gap(j));
  }
  // Without this lower bound the test would also pass for a bar that never moved.
  EXPECT_GT(most, 20) << "it does swing";
  EXPECT_LT(most, 36) << "degrees, against a 30 degree cone";
  EXPECT_LT(worstGap, 0.02f);
}

TEST_F(JointTest, ABodyThatLeavesTakesTheJointOutAndItComesBackWithTheSameRestPose) {
  Joint& j = Hang(Joint::Kind::ConeTwist);
  Steps(1);
  ASSERT_TRUE(j.IsConnected());
  hook->SetEnabled(false);
  // These 0.2 s of free fall cover about 0.2 m, enough to take the bar from y = 4 to below 3.9.
  Steps(10);  // the bar falls free
  EXPECT_FALSE(j.IsConnected());
  EXPECT_LT(bar->GetTransform().Position().y, 3.9f);
  // The bar is put back in its first pose before the hook returns, so a small gap afterwards shows
  // that the joint kept its original anchors.
  bar->GetTransform().SetPosition({0, 4, 0});
  bar->GetTransform().SetRotation(Quaternion::Identity());
  bar->SetVelocity({});
  hook->SetEnabled(true);
  Steps(1);
  ASSERT_TRUE(j.IsConnected());
  EXPECT_LT(Gap(j), 0.005f) << "the anchor is where it was when the joint was first made";
  Steps(50);
  EXPECT_LT(Gap(j), 0.02f);
  EXPECT_GT(bar->GetTransform().Position().y, 3.9f) << "hanging again";
}

TEST_F(JointTest, BetweenTwoKinematicBodiesItRestsUntilOneMovesByPhysics) {
  Joint& j = Hang(Joint::Kind::Hinge);
  bar->SetKinematic(true);
  Steps(3);
  EXPECT_FALSE(j.IsConnected()) << "both follow their transforms: nothing to hold";
  bar->SetKinematic(false);
  Steps(1);
  EXPECT_TRUE(j.IsConnected());
  // In these 0.6 s an unheld bar would drop about 1.8 m.
  Steps(30);
  EXPECT_GT(bar->GetTransform().Position().y, 3.9f) << "held, not dropped";
  bar->SetKinematic(true);
  Steps(1);
  EXPECT_FALSE(j.IsConnected());
}

TEST_F(JointTest, DestroyingEitherSideOrTheJointLeavesNothingDangling) {
  struct Case {
    const char* what;
    int destroy;  // 0: the hook's object, 1: the joint, 2: the bar's object
  } cases[] = {{"hook", 0}, {"joint", 1}, {"bar", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Joint& j = Hang(Joint::Kind::Hinge);
    Steps(1);
    ASSERT_TRUE(j.IsConnected());
    // A handle, because the raw bar pointer must not be followed once its object is destroyed; the
    // handle can be tested for null below.
    Handle<GameObject> barObject = &bar->GetGameObject();
    if (c.destroy == 0) Object::Destroy(hook->GetGameObject());
    if (c.destroy == 1) Object::Destroy(j);
    if (c.destroy == 2) Object::Destroy(bar->GetGameObject());
    Steps(20);  // steps after the removal run on what is left (the sanitizer build checks)
    if (GameObject* b = barObject.Get()) {
      EXPECT_LT(b->GetTransform().Position().y, 3.5f) << "nothing holds the bar";
      Object::Destroy(*b);
    }
    // In the hook case the object is already destroyed, so the pointer must not be used again.
    if (c.destroy != 0) Object::Destroy(hook->GetGameObject());
    Steps(1);
  }
}

TEST_F(JointTest, AJointWithoutItsBodiesSaysSoOnceAndHoldsNothing) {
  LogCapture log;
  GameObject& loose = Box("loose", {0, 3, 0});
  Body(loose, 1);
  Joint& j = loose.AddComponent<Joint>();
  // Five steps but one error expected: the complaint is not repeated while the lack lasts.
  Steps(5);
  EXPECT_FALSE(j.IsConnected());
  EXPECT_EQ(log.CountErrors(), 1);
  EXPECT_TRUE(log.ContainsError("Joint on 'loose': no connected body"));
  // The reverse lack: a connected body is given, but the joint's own object has none.
  GameObject& bare = GameObject::Create("bare");
  bare.AddComponent<Joint>().connectedBody = loose.GetComponent<Rigidbody>();
  Steps(1);
  EXPECT_TRUE(log.ContainsError("Joint on 'bare': its object has no Rigidbody"));
}

}  // namespace
