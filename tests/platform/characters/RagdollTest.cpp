/*
 * Drives a ragdoll through its two states: bones riding kinematically on a pedestrian, and bones
 * falling as dynamic bodies held by joints. Person builds the pedestrian and returns the ragdoll
 * on its child object, Steps advances the simulation, and Lowest and WorstJointGap boil the bones
 * down to one figure each. Each test lets at least one frame pass after making the ragdoll before
 * it looks at the bones. Heights count from the ground's top face at y = 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "TestSupport.h"
#include "platform/GameObject.h"
#include "platform/characters/Ragdoll.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"

namespace {

using Bone = Ragdoll::Bone;

// Valid for 0 to kBoneCount - 1. The loops that start at 1 rely on the pelvis being bone 0,
// because it has no joint to look at.
Bone BoneAt(int i) { return static_cast<Bone>(i); }

class RagdollTest : public EngineTest {
 protected:
  // Frames of 0.02 s, so 50 steps make one second.
  void Steps(int n) { Frames(n, 0.02f); }

  void Ground() {
    GameObject& g = GameObject::Create("ground");
    // The box is 1 m thick and centred half a metre down, which puts its top face at y = 0.
    g.GetTransform().SetPosition({0, -0.5f, 0});
    g.AddComponent<BoxCollider>().SetSize({100, 1, 100});
  }
  // A pedestrian as the game makes one: a kinematic body with its capsule, and the ragdoll
  // root at the pelvis, 0.95 m up.
  Ragdoll& Person(Vector3 feet, Quaternion rotation = Quaternion::Identity()) {
    GameObject& p = GameObject::Create("Pedestrian");
    p.SetLayer(Layers::kPedestrian);
    p.GetTransform().SetPosition(feet);
    p.GetTransform().SetRotation(rotation);
    Rigidbody& body = p.AddComponent<Rigidbody>();
    body.SetMass(70);
    body.SetKinematic(true);
    CapsuleCollider& capsule = p.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.75f);
    // Half the height, so the capsule reaches from the feet at 0 up to 1.75 m.
    capsule.SetCenter({0, 0.875f, 0});
    GameObject& root = GameObject::Create("RagdollRoot");
    root.GetTransform().SetParent(&p.GetTransform(), false);
    // Set after parenting, so the 0.95 m counts from the person's feet and turns with the person.
    root.GetTransform().SetLocalPosition({0, 0.95f, 0});
    root.SetLayer(Layers::kPedestrian);
    return root.AddComponent<Ragdoll>();
  }
  // Lowest point of the bone capsules, taking each as centred on its transform. The centres of the
  // two round ends lie height / 2 - radius along the axis, and each end reaches one radius below
  // its centre. Both ends are tried because a tumbling bone may have either one down. An upright
  // capsule 0.4 m high with radius 0.1 at y = 0.2 has end centres at 0.3 and 0.1, so its lowest
  // point is 0.
  static float Lowest(const Ragdoll& r) {
    float low = 1e9f;
    for (int i = 0; i < Ragdoll::kBoneCount; ++i) {
      const CapsuleCollider* c = r.BoneCollider(BoneAt(i));
      const Transform& t = c->GetTransform();
      const Vector3 axis = t.Up() * (c->Height() / 2 - c->Radius());
      low = std::min({low, (t.Position() + axis).y - c->Radius(), (t.Position() - axis).y - c->Radius()});
    }
    return low;
  }
  // Largest distance between the two places where a joint's bodies put their shared anchor; 0
  // means that every joint is closed.
  static float WorstJointGap(const Ragdoll& r) {
    float worst = 0;
    for (int i = 1; i < Ragdoll::kBoneCount; ++i) {
      const Joint* j = r.BoneJoint(BoneAt(i));
      worst = std::max(worst, Vector3::Distance(j->AnchorOnThisBody(), j->AnchorOnConnectedBody()));
    }
    return worst;
  }
};

TEST_F(RagdollTest, ItBuildsElevenJoinedBonesThatStandAsThePersonDoes) {
  Ground();
  Ragdoll& r = Person({3, 0, -2});
  Steps(1);
  const Transform& root = r.GetTransform();
  float feet = 1e9f, top = -1e9f;
  float mass = 0;
  for (int i = 0; i < Ragdoll::kBoneCount; ++i) {
    const Bone b = BoneAt(i);
    SCOPED_TRACE(Ragdoll::BoneName(b));
    ASSERT_NE(r.BoneObject(b), nullptr);
    EXPECT_EQ(r.BoneObject(b)->GetTransform().Parent(), &root) << "a child of the ragdoll root";
    EXPECT_EQ(r.BoneObject(b)->Layer(), Layers::kPedestrian);
    ASSERT_NE(r.BoneBody(b), nullptr);
    EXPECT_TRUE(r.BoneBody(b)->IsKinematic()) << "alive: the bones ride along";
    EXPECT_FALSE(r.BoneCollider(b)->IsEnabled()) << "alive: the bones touch nothing";
    // Compares two truth values: the joint must be missing for the pelvis and present for every
    // other bone.
    EXPECT_EQ(r.BoneJoint(b) == nullptr, b == Bone::Pelvis);
    mass += r.BoneBody(b)->Mass();
    const CapsuleCollider& c = *r.BoneCollider(b);
    const float y = c.GetTransform().Position().y;
    // Half the height is taken straight down, which fits bones standing upright; the person is not
    // tilted in this test.
    feet = std::min(feet, y - c.Height() / 2);
    top = std::max(top, y + c.Height() / 2);
  }
  EXPECT_NEAR(mass, r.massKg, 0.01f);
  EXPECT_NEAR(feet, 0, 0.05f) << "the feet are on the ground";
  EXPECT_NEAR(top, 1.75f, 0.1f) << "as tall as the person";
  EXPECT_STREQ(Ragdoll::BoneName(Bone::LowerLegRight), "LowerLeg.R");
}

// Switched on above the ground, the body falls, holds together and comes to rest lying on
// the ground; either switch does it.
struct Fall {
  // Becomes the last part of the test's name, so it must be unique in the list and hold only
  // letters and digits.
  const char* name;
  bool throughTheRagdoll;  // false: every body below the root made dynamic, every collider on
  // Height of the feet, not of the pelvis. The tilt turns the person about the feet, so "Toppling"
  // starts its pelvis at 0.5 + 0.95 * cos 35 = 1.28 m.
  float heightM;
  float tiltDegrees;
};

class RagdollFall : public RagdollTest, public ::testing::WithParamInterface<Fall> {};

TEST_P(RagdollFall, ItFallsStaysJoinedAndComesToRestOnTheGround) {
  const Fall& f = GetParam();
  Ground();
  Ragdoll& r = Person({0, f.heightM, 0}, Quaternion::Euler(f.tiltDegrees, 20, 0));
  Steps(2);
  for (int i = 1; i < Ragdoll::kBoneCount; ++i) {
    EXPECT_FALSE(r.BoneJoint(BoneAt(i))->IsConnected()) << "alive, the joints cost nothing";
  }
  // The pedestrian's own capsule stops blocking, as the game's pedestrian does when it dies.
  r.GetTransform().Parent()->GetGameObject().GetComponent<CapsuleCollider>()->SetTrigger(true);
  if (f.throughTheRagdoll) {
    r.SetRagdollActive(true);
  } else {
    // The search starts at the ragdoll root, so the pedestrian's own body above it stays
    // kinematic. The ragdoll is not told of the change here, yet its joints must connect all the
    // same.
    for (Rigidbody* b : r.GetGameObject().GetComponentsInChildren<Rigidbody>(true)) b->SetKinematic(false);
    for (Collider* c : r.GetGameObject().GetComponentsInChildren<Collider>(true)) c->SetEnabled(true);
  }
  const float startY = r.BoneBody(Bone::Pelvis)->Position().y;
  float worstGap = 0, lowest = 1e9f;
  // Measured after every step, so that a joint springing open or a bone dipping into the ground
  // for a moment still counts.
  for (int step = 0; step < 400; ++step) {  // 8 s
    Steps(1);
    worstGap = std::max(worstGap, WorstJointGap(r));
    lowest = std::min(lowest, Lowest(r));
  }
  for (int i = 1; i < Ragdoll::kBoneCount; ++i) {
    EXPECT_TRUE(r.BoneJoint(BoneAt(i))->IsConnected()) << Ragdoll::BoneName(BoneAt(i));
  }
  // Landing, the joints give and the feet dig in for a step or two, as 50 steps a second allow.
  EXPECT_LT(worstGap, 0.08f) << "metres: the bones stay within their joints all the way down";
  EXPECT_GT(lowest, -0.10f) << "nothing sinks through the ground";
  EXPECT_LT(WorstJointGap(r), 0.02f) << "at rest the joints hold";
  EXPECT_GT(Lowest(r), -0.01f) << "at rest nothing is in the ground";
  // Taken after the last step, as the reference for the fall and for how far the other bones may
  // lie from the pelvis.
  const Vector3 pelvis = r.BoneBody(Bone::Pelvis)->Position();
  EXPECT_LT(pelvis.y, startY - 0.5f) << "it fell";
  EXPECT_LT(pelvis.y, 0.5f) << "lying on the ground";
  EXPECT_LT(Lowest(r), 0.05f) << "touching the ground";
  for (int i = 0; i < Ragdoll::kBoneCount; ++i) {
    const Rigidbody& b = *r.BoneBody(BoneAt(i));
    EXPECT_LT(b.Velocity().Magnitude(), 0.1f) << Ragdoll::BoneName(BoneAt(i)) << " at rest";
    EXPECT_LT(Vector3::Distance(b.Position(), pelvis), 1.1f) << Ragdoll::BoneName(BoneAt(i)) << " still attached";
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, RagdollFall,
                         ::testing::Values(Fall{"Upright", true, 1.0f, 0}, Fall{"Toppling", true, 0.5f, 35},
                                           Fall{"FromAFloorUp", true, 3.0f, -80},
                                           Fall{"EveryBodyBelowTheRoot", false, 1.0f, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RagdollTest, AliveItRidesAlongAndSwitchedOffItStandsAgain) {
  Ground();
  Ragdoll& r = Person({0, 0, 0});
  GameObject& person = r.GetTransform().Parent()->GetGameObject();
  // A crate dropped through the person's chest meets the person's capsule only; with that
  // turned off, it falls straight through the bones.
  person.GetComponent<CapsuleCollider>()->SetEnabled(false);
  Steps(1);
  // Walks the person from x = 0 to x = 4.9, moving the transform before each step so that the
  // bones catch up within that same step.
  for (int i = 0; i < 50; ++i) {
    person.GetTransform().SetPosition({0.1f * static_cast<float>(i), 0, 0});
    Steps(1);
  }
  const Vector3 feet = person.GetTransform().Position();
  const Vector3 chest = r.BoneBody(Bone::Chest)->Position();
  EXPECT_NEAR(chest.x, feet.x, 1e-3f) << "the bones follow the walking body";
  // The chest sits 0.32 m above the ragdoll root, which is itself 0.95 m above the feet.
  EXPECT_NEAR(chest.y, 0.95f + 0.32f, 1e-3f);

  GameObject& crate = GameObject::Create("crate");
  crate.GetTransform().SetPosition({feet.x, 3, 0});
  crate.AddComponent<BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
  crate.AddComponent<Rigidbody>().SetMass(5);
  Steps(60);
  // Lying on the ground the crate's centre is at 0.15 m; caught by a standing bone's upper parts
  // it would stay well above 0.3 m.
  EXPECT_LT(crate.GetTransform().Position().y, 0.3f) << "it passed through the bones to the ground";

  r.SetRagdollActive(true);
  // Three seconds of falling, so the bones are far from the standing pose when the ragdoll is
  // switched off.
  Steps(150);
  EXPECT_TRUE(r.IsRagdollActive());
  r.SetRagdollActive(false);
  Steps(1);
  EXPECT_FALSE(r.IsRagdollActive());
  for (int i = 0; i < Ragdoll::kBoneCount; ++i) {
    EXPECT_TRUE(r.BoneBody(BoneAt(i))->IsKinematic());
    EXPECT_FALSE(r.BoneCollider(BoneAt(i))->IsEnabled());
  }
  // The head is checked because it has far to come back: from lying near the ground to 0.69 m
  // above the root.
  EXPECT_NEAR(r.BoneBody(Bone::Head)->Position().y, 0.95f + 0.69f, 1e-3f) << "back in the standing pose";
}

}  // namespace
