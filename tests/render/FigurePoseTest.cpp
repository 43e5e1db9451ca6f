// The jointed figures' poses: feet on the ground, legs and arms in step, seated on a seat's
// height, and a run-over figure lying still on its back.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/logic/FigurePose.h"

namespace {

using Parts = std::array<FigureSegment, kFigurePartCount>;
// In metres. FigurePose's lengths are fractions of the height, so the helpers and tests multiply
// them by this.
constexpr float kHeight = 1.75f;

Parts Pose(const FigureAngles& a) {
  Parts p;
  FigurePose::Segments(a, kHeight, p);
  return p;
}
const FigureSegment& At(const Parts& p, FigurePart part) { return p[static_cast<size_t>(part)]; }
// The far end of a hanging limb segment of `length` metres.
Vector3 End(const FigureSegment& s, float length) { return s.position + s.rotation * Vector3(0, -length, 0); }
// The head segment is placed at its lower end and points up its own y axis, unlike the limbs,
// which hang down theirs. The crown is therefore one head diameter along +y, turned with the head.
Vector3 HeadTop(const Parts& p) {
  const FigureSegment& h = At(p, FigurePart::Head);
  return h.position + h.rotation * Vector3(0, 2 * FigurePose::kHeadRadius * kHeight, 0);
}
// Height of the underside of a foot; 0 is the ground.
float Sole(const Parts& p, FigurePart foot) { return End(At(p, foot), FigurePose::kFootHeight * kHeight).y; }

}  // namespace

TEST(FigurePoses, StandingAndWalkingFiguresKeepTheirFeetOnTheGroundAndTheirHeadAtTheirHeight) {
  struct Case {
    const char* state;
    float phase;
  };
  // A state name without a pose of its own, such as "Anything", must still give a figure standing
  // at full height.
  const Case cases[] = {{"Idle", 0}, {"Idle", 0.6f}, {"Walk", 0}, {"Walk", 0.25f}, {"Walk", 0.5f}, {"Walk", 0.8f},
                        {"Anything", 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " at " << c.phase);
    const Parts p = Pose(FigurePose::ForState(c.state, c.phase));
    // The lower sole is taken because a walking figure may lift one foot; only the other has to
    // touch the ground.
    const float lowest = std::min(Sole(p, FigurePart::FootLeft), Sole(p, FigurePart::FootRight));
    EXPECT_NEAR(lowest, 0.0f, 0.06f) << "the standing foot is on the ground";
    EXPECT_NEAR(HeadTop(p).y, kHeight, 0.08f);
  }
}

// The two phases are half a cycle apart, so everything that leads in the first must trail in the
// second. Forward is +z.
TEST(FigurePoses, WalkingLegsAndArmsSwingOppositeEachOtherAndSwapEachHalfCycle) {
  struct Case {
    float phase;
    bool leftLegAhead;
  };
  for (const Case& c : {Case{0.25f, true}, Case{0.75f, false}}) {
    SCOPED_TRACE(c.phase);
    const Parts p = Pose(FigurePose::ForState("Walk", c.phase));
    // The far end of the shin is the ankle, so this compares how far forward each leg reaches,
    // whatever the angle of the foot.
    const float left = End(At(p, FigurePart::ShinLeft), FigurePose::kShin * kHeight).z;
    const float right = End(At(p, FigurePart::ShinRight), FigurePose::kShin * kHeight).z;
    EXPECT_EQ(left > right, c.leftLegAhead);
    EXPECT_GT(std::fabs(left - right), 0.3f) << "a real stride";
    const float leftHand = End(At(p, FigurePart::ForearmLeft), FigurePose::kForearm * kHeight).z;
    const float rightHand = End(At(p, FigurePart::ForearmRight), FigurePose::kForearm * kHeight).z;
    // The right hand leads exactly when the left leg does.
    EXPECT_EQ(rightHand > leftHand, c.leftLegAhead) << "each arm swings with the other leg";
  }
}

TEST(FigurePoses, ASeatedFigureHasItsThighsLevelAndItsFeetOnTheFloor) {
  const Parts p = Pose(FigurePose::ForState("Sit", 0.2f));
  const FigureSegment& thigh = At(p, FigurePart::ThighLeft);
  // A limb hangs along its own -y, so a level thigh has been turned until that axis points
  // forward; the knee then lies ahead of the hip at nearly the same height.
  const Vector3 knee = End(thigh, FigurePose::kThigh * kHeight);
  EXPECT_NEAR(thigh.position.y, 0.46f, 0.03f) << "hips on a seat's height";
  EXPECT_NEAR(knee.y, thigh.position.y, 0.05f) << "thighs level";
  EXPECT_GT(knee.z - thigh.position.z, 0.35f) << "knees forward";
  EXPECT_NEAR(Sole(p, FigurePart::FootLeft), 0.0f, 0.06f);
  EXPECT_GT(HeadTop(p).y, 1.1f) << "sitting up";
}

TEST(FigurePoses, AFallingOrRunOverFigureEndsOnItsBackAndLiesStill) {
  struct Case {
    const char* what;
    FigureAngles start, end, later;
  };
  // Each row holds the start, the end and a moment well past the end: Fall at 3 when it ends at 1,
  // and the ragdoll at 10 s. The ragdoll's second argument stays 7 throughout, because another
  // value gives another pose.
  const Case cases[] = {
      {"fall", FigurePose::ForState("Fall", 0), FigurePose::ForState("Fall", 1), FigurePose::ForState("Fall", 3)},
      {"ragdoll", FigurePose::Ragdoll(0, 7), FigurePose::Ragdoll(FigurePose::kRagdollSeconds, 7),
       FigurePose::Ragdoll(10, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_GT(HeadTop(Pose(c.start)).y, 1.6f) << "starts upright";
    const Parts lying = Pose(c.end);
    EXPECT_LT(HeadTop(lying).y, 0.45f);
    // The figure faces +z, so a head more than 1 m toward -z means it went over backward, not
    // forward.
    EXPECT_LT(At(lying, FigurePart::Head).position.z, -1.0f) << "over backward, head away from the feet";
    EXPECT_GE(At(lying, FigurePart::Chest).position.y, 0.05f) << "the back rests on the ground, not in it";
    const Parts still = Pose(c.later);
    // Time past the end must hold the final pose; a motion that ran on would move the head off
    // this height.
    EXPECT_NEAR(At(still, FigurePart::Head).position.y, At(lying, FigurePart::Head).position.y, 1e-4f);
  }
  // Same moment, different second argument: the forearm must differ, while the checks above fix
  // how the body as a whole ends up.
  const Parts a = Pose(FigurePose::Ragdoll(5, 1)), b = Pose(FigurePose::Ragdoll(5, 2));
  EXPECT_NE(At(a, FigurePart::ForearmLeft).rotation.x, At(b, FigurePart::ForearmLeft).rotation.x)
      << "two figures do not land alike";
}

TEST(FigurePoses, ABlendMovesEveryJointPartWay) {
  const FigureAngles idle = FigurePose::ForState("Idle", 0), sit = FigurePose::ForState("Sit", 0);
  const FigureAngles half = FigurePose::Blend(idle, sit, 0.5f);
  // One hip height, one thigh and one elbow stand for the rest, taking both array indices so that
  // a blend of only one side would show.
  EXPECT_NEAR(half.hipHeight, (idle.hipHeight + sit.hipHeight) * 0.5f, 1e-5f);
  EXPECT_NEAR(half.thigh[1], (idle.thigh[1] + sit.thigh[1]) * 0.5f, 1e-4f);
  EXPECT_NEAR(half.elbow[0], (idle.elbow[0] + sit.elbow[0]) * 0.5f, 1e-4f);
  // Weights outside 0..1 stop at the nearer pose. Unclamped, a weight of 2 would give 2 * sit -
  // idle, beyond the seated pose, and -1 would give 2 * idle - sit.
  EXPECT_FLOAT_EQ(FigurePose::Blend(idle, sit, 2).hipHeight, sit.hipHeight) << "clamped";
  EXPECT_FLOAT_EQ(FigurePose::Blend(idle, sit, -1).hipHeight, idle.hipHeight);
}
