/*
 * Strikes a hand-built walker with sliding bodies, lets it wander over a small navigation mesh and
 * switches its ragdoll on and off. A striking test calls MakePedestrian and MakeRunner, then
 * Launch, then steps the physics until contact. Death is seen from outside: the walker's
 * AICharacterControl is gone, while the object itself stays for about ten seconds more. The kill
 * count belongs to the mission run, so the tests that read it call StartMission before they make
 * the walker. One step is 0.02 s, which is the base of the step counts here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "MissionFixture.h"
#include "mission/AICharacterControl.h"
#include "platform/characters/Ragdoll.h"
#include "platform/physics/BoxCollider.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/characters/HumanoidMotor.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavTestWorld.h"

namespace {

// Builds its actors from plain parts, so a test chooses the tag, the speed and the bones itself.
// It remembers just the latest runner, which is the one Launch sets going.
class Pedestrians : public MissionTest {
 protected:
  // A pedestrian as the mission templates make one: carried by its agent on a kinematic body,
  // with a two-bone ragdoll that lies still and without colliders until it dies.
  GameObject& MakePedestrian(Vector3 at, bool withBones = true) {
    GameObject& p = GameObject::Create("Pedestrian");
    p.GetTransform().SetPosition(at);
    Rigidbody& body = p.AddComponent<Rigidbody>();
    body.SetMass(70);
    // Kinematic, so the agent carries the body and a 1000 kg runner cannot push it along; it has
    // to be kinematic still after death.
    body.SetKinematic(true);
    body.SetContactResponse(false);
    body.SetFreezeRotation(true);
    CapsuleCollider& solid = p.AddComponent<CapsuleCollider>();
    solid.SetRadius(0.3f);
    solid.SetHeight(1.75f);
    // Half of the 1.75 m height, which puts the bottom of the capsule at the object's origin,
    // where the feet are.
    solid.SetCenter({0, 0.875f, 0});
    p.AddComponent<Animator>().SetController(PassengerAnimation());
    p.AddComponent<HumanoidMotor>();
    NavMeshAgent& agent = p.AddComponent<NavMeshAgent>();
    agent.SetStoppingDistance(0.5f);
    AudioSource& voice = p.AddComponent<AudioSource>();
    // Starts with a clip that is not a death sound, so finding the thud here after a kill proves
    // that the clip was replaced.
    voice.clip = SoundSynth::Get(Sounds::Horn);
    GameObject* parent = &p;
    GameObject* root = nullptr;
    // Each pass hangs its bone under the one before, so the root sits 0.5 m above the feet and the
    // spine at 1.0 m.
    for (const char* bone : {"RagdollRoot", "Spine"}) {
      GameObject& b = GameObject::Create(bone);
      b.GetTransform().SetParent(&parent->GetTransform(), false);
      b.GetTransform().SetLocalPosition({0, 0.5f, 0});
      if (!withBones) {  // the game's own walkers: an empty root, bones made when needed
        root = &b;
        break;
      }
      Rigidbody& rb = b.AddComponent<Rigidbody>();
      rb.SetMass(10);
      rb.SetKinematic(true);
      SphereCollider& s = b.AddComponent<SphereCollider>();
      s.SetRadius(0.15f);
      s.SetEnabled(false);
      // The first bone stays the root; the second is reached through it as a descendant.
      if (!root) root = &b;
      parent = &b;
    }
    AICharacterControl& ai = p.AddComponent<AICharacterControl>();
    ai.playerRoot = root;
    // A list of one clip makes the choice of death sound predictable.
    ai.deathSoundClips = {SoundSynth::Get(Sounds::Thud)};
    return p;
  }
  // A body without gravity that slides along +x toward the origin at `speed` (it reaches a
  // pedestrian there within a second even at 1 m/s); its collider is on a child object tagged
  // `tag`, as the bus's body is.
  Rigidbody& MakeRunner(const std::string& tag, float speed, Vector3 from = {-1.6f, 0.6f, 0}) {
    // The box's front starts at x = -1.1 and the walker's capsule reaches to -0.3, a gap of 0.8 m:
    // 0.8 s, or 40 steps, at 1 m/s, and about 14 steps at 3 m/s.
    GameObject& runner = GameObject::Create("Runner");
    runner.GetTransform().SetPosition(from);
    Rigidbody& body = runner.AddComponent<Rigidbody>();
    body.SetMass(1000);
    body.SetUseGravity(false);
    body.SetAngularDrag(0);
    GameObject& hitter = GameObject::Create("Hitter");
    hitter.GetTransform().SetParent(&runner.GetTransform(), false);
    hitter.SetTag(tag);
    hitter.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    runnerSpeed_ = speed;
    runner_ = &body;
    return body;
  }
  // Needs MakeRunner first, since runner_ is null until then. One step passes before the speed is
  // set, so the freshly made walker and runner have been through a step before they meet.
  void Launch() {
    Steps(1);
    runner_->SetVelocity({runnerSpeed_, 0, 0});
  }
  // The cast is to a reference, so with another backend running it throws std::bad_cast instead of
  // giving a null to check.
  NullAudioBackend& Heard() { return dynamic_cast<NullAudioBackend&>(AudioSystem::Get().Backend()); }

 private:
  float runnerSpeed_ = 0;
  Rigidbody* runner_ = nullptr;
};

// One strike. `name` becomes the suffix of the test's name, so it has to be unique and free of
// spaces and punctuation.
struct HitCase {
  const char* name;
  const char* tag;
  float speed;  // m/s
  bool dies;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter, in place of a dump
// of its bytes.
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.tag << " at " << c.speed << " m/s"; }

class PedestrianHit : public Pedestrians, public ::testing::WithParamInterface<HitCase> {};

TEST_P(PedestrianHit, DiesUnderAFastBusOrAnyVehicleOnly) {
  const HitCase& c = GetParam();
  StartMission({60, 0.3f, 0});
  GameObject& p = MakePedestrian({0, 0, 0});
  Handle<GameObject> pedestrian = p;
  MakeRunner(c.tag, c.speed);
  Launch();
  // 1.2 s, enough for the slowest case, which needs about 0.8 s to arrive, and far short of the
  // ten seconds after which a dead walker is removed, so `p` may still be used below.
  Steps(60);
  ASSERT_TRUE(pedestrian);
  EXPECT_EQ(p.GetComponent<AICharacterControl>() == nullptr, c.dies);
  EXPECT_EQ(run->KilledPassengers, c.dies ? 1 : 0);
  // The counter's text is given two more steps to catch up with the count.
  Steps(2);
  EXPECT_EQ(killCounter->text, c.dies ? "1" : "0");
}

// The first two cases pin the limit for the bus's collider: exactly 10 m/s spares the walker and
// 10.5 kills. A vehicle kills even at 1 m/s, while the tags "Untagged" and "Player" do nothing at
// 20 m/s.
INSTANTIATE_TEST_SUITE_P(Hits, PedestrianHit,
                         ::testing::Values(HitCase{"BusAtTen", "PlayerCollider", 10.0f, false},
                                           HitCase{"BusAtTenAndAHalf", "PlayerCollider", 10.5f, true},
                                           HitCase{"BusAtTwenty", "PlayerCollider", 20.0f, true},
                                           HitCase{"SlowBus", "PlayerCollider", 2.0f, false},
                                           HitCase{"SlowVehicle", "Vehicle", 1.0f, true},
                                           HitCase{"FastUntagged", "Untagged", 20.0f, false},
                                           HitCase{"FastPlayerTag", "Player", 20.0f, false}),
                         [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST_F(Pedestrians, AKilledPedestrianFallsAsARagdollCriesOutAndGoesTenSecondsLater) {
  StartMission({60, 0.3f, 0});
  GameObject& p = MakePedestrian({0, 0, 0});
  Handle<GameObject> pedestrian = p;
  MakeRunner("Vehicle", 3.0f);
  Heard().ClearPlays();
  Launch();
  // Stops at the step in which the walker dies, so the removal time below is counted from there;
  // the limit of 100 steps ends the loop if no hit comes.
  for (int i = 0; i < 100 && p.GetComponent<AICharacterControl>(); ++i) Steps(1);
  ASSERT_EQ(p.GetComponent<AICharacterControl>(), nullptr);
  EXPECT_EQ(run->KilledPassengers, 1);
  EXPECT_TRUE(p.GetComponent<Rigidbody>()->IsKinematic());
  EXPECT_TRUE(p.GetComponent<CapsuleCollider>()->IsTrigger());
  EXPECT_FALSE(p.GetComponent<Animator>()->IsEnabled());
  EXPECT_EQ(p.GetComponent<NavMeshAgent>(), nullptr);
  EXPECT_FALSE(p.GetComponent<HumanoidMotor>()->IsEnabled());
  for (Rigidbody* bone : p.GetTransform().Find("RagdollRoot")->GetGameObject().GetComponentsInChildren<Rigidbody>()) {
    EXPECT_FALSE(bone->IsKinematic()) << "the ragdoll falls freely";
  }
  for (Collider* bone : p.GetTransform().Find("RagdollRoot")->GetGameObject().GetComponentsInChildren<Collider>()) {
    EXPECT_TRUE(bone->IsEnabled());
  }
  bool cried = false;
  for (const auto& play : Heard().Plays()) cried |= play.clip == "Thud";
  EXPECT_TRUE(cried) << "a death sound from its list";
  EXPECT_EQ(p.GetComponent<AudioSource>()->clip, SoundSynth::Get(Sounds::Thud));

  // 480 and then 30 steps make 9.6 s and 10.2 s, on either side of the ten seconds. After the
  // second stretch `p` refers to a removed object, so the handle is asked instead.
  Steps(480);  // 9.6 s
  EXPECT_TRUE(pedestrian);
  Steps(30);
  EXPECT_FALSE(pedestrian) << "removed 10 s after the kill";
  EXPECT_EQ(run->KilledPassengers, 1) << "one kill, however long the runner pushed";
}

TEST_F(Pedestrians, WithoutAMissionRunTheKillIsNotCountedButEverythingElseHappens) {
  // StartMission is left out on purpose: GamePlayController::instance stays null, and the death
  // has to run its course without it.
  GameObject& p = MakePedestrian({0, 0, 0});
  Handle<GameObject> pedestrian = p;
  MakeRunner("Vehicle", 3.0f);
  Launch();
  for (int i = 0; i < 100 && p.GetComponent<AICharacterControl>(); ++i) Steps(1);
  EXPECT_EQ(p.GetComponent<AICharacterControl>(), nullptr);
  EXPECT_EQ(GamePlayController::instance.Get(), nullptr);
  Steps(520);
  EXPECT_FALSE(pedestrian);
}

TEST_F(Pedestrians, RandomTargetsLieOnTheMeshAndAMissDrawsAgainNextFrame) {
  GameObject& p = MakePedestrian({7, 0, 7});
  AICharacterControl& ai = *p.GetComponent<AICharacterControl>();
  Steps(1);
  // Without a mesh there is nothing to draw from, so the result is empty, and the negative
  // boundsSize marks the bounds as not yet measured.
  EXPECT_FALSE(ai.GetRandomTargetPoint().has_value()) << "no mesh yet";
  EXPECT_LT(ai.boundsSize, 0) << "measured again once a mesh exists";

  // A floor with an 8 m hole in the middle: a point drawn over the hole is too far from the
  // mesh and is not walked to.
  NavMeshSystem::Get().SetNavMesh(BuildTestMesh(Blocker::Hole));
  int hits = 0;
  int misses = 0;
  for (int i = 0; i < 400; ++i) {
    std::optional<Vector3> target = ai.GetRandomTargetPoint();
    if (!target) {
      ++misses;
      continue;
    }
    ++hits;
    NavMeshHit on;
    // The tight 0.01 m radius shows that the returned point lies on the mesh itself, not merely
    // near it.
    ASSERT_TRUE(NavMesh::SamplePosition(*target, on, 0.01f));
    // The hole reaches 4 m from the centre on both axes; 3.9 leaves 0.1 m for points on its rim.
    EXPECT_FALSE(std::fabs(target->x) < 3.9f && std::fabs(target->z) < 3.9f) << "inside the hole";
  }
  // The draws are random, so these are loose lower limits: both outcomes must turn up often among
  // 400.
  EXPECT_GT(hits, 200);
  EXPECT_GT(misses, 20);
  // boundsSize is the diagonal of the square floor: its side, twice kFloorEdge, times the root of
  // two.
  EXPECT_NEAR(ai.boundsSize, std::sqrt(2.0f) * 2 * kFloorEdge, 0.6f);
  EXPECT_LE(ai.minBoundsPoint.x, -kFloorEdge + 0.3f);
  EXPECT_GE(ai.maxBoundsPoint.z, kFloorEdge - 0.3f);
}

TEST_F(Pedestrians, AWanderingPedestrianWalksFromOneMeshPointToTheNext) {
  NavMeshSystem::Get().SetNavMesh(BuildTestMesh(Blocker::Hole));
  // Outside the hole, which ends at 4 m, so the agent finds mesh under it at once.
  GameObject& p = MakePedestrian({7, 0, 7});
  NavMeshAgent& agent = *p.GetComponent<NavMeshAgent>();
  Steps(2);
  ASSERT_TRUE(agent.IsOnNavMesh());
  int destinations = 0;
  Vector3 last = agent.Destination();
  float walked = 0;
  Vector3 previous = p.GetTransform().Position();
  // 30 s of walking. The distance is summed step by step, so a walk that returns to its start
  // still counts in full.
  for (int i = 0; i < 1500; ++i) {
    Steps(1);
    const Vector3 now = p.GetTransform().Position();
    ASSERT_TRUE(std::isfinite(now.x) && std::isfinite(now.z));
    walked += Vector3::Distance(now, previous);
    previous = now;
    if (!(agent.Destination() == last)) {
      ++destinations;
      last = agent.Destination();
      NavMeshHit on;
      EXPECT_TRUE(NavMesh::SamplePosition(last, on, 0.05f)) << "every destination is a mesh point";
    }
  }
  EXPECT_GE(destinations, 2) << "it picks a new target each time it arrives";
  EXPECT_GT(walked, 10.0f);
}

TEST_F(Pedestrians, ARootWithoutBonesGetsAWholeRagdollWhenItDiesAndItFalls) {
  StartMission({60, 0.3f, 0});
  GameObject& p = MakePedestrian({0, 0, 0}, false);
  GameObject& root = p.GetTransform().Find("RagdollRoot")->GetGameObject();
  GameObject& floor = GameObject::Create("Floor");
  // The box is 1 m high, so its top lies at y = 0, level with the walker's feet.
  floor.GetTransform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>().SetSize({40, 1, 40});
  Steps(1);
  // `true` takes in inactive objects too, so bones that are merely hidden would be found here.
  ASSERT_EQ(root.GetComponentsInChildren<Rigidbody>(true).size(), 0u);
  MakeRunner("Vehicle", 3.0f);
  Launch();
  for (int i = 0; i < 100 && p.GetComponent<AICharacterControl>(); ++i) Steps(1);
  ASSERT_EQ(p.GetComponent<AICharacterControl>(), nullptr);
  const std::vector<Rigidbody*> bones = root.GetComponentsInChildren<Rigidbody>(true);
  ASSERT_EQ(bones.size(), static_cast<size_t>(Ragdoll::kBoneCount));
  for (Rigidbody* b : bones) EXPECT_FALSE(b->IsKinematic());
  const float headBefore = root.GetComponent<Ragdoll>()->BoneObject(Ragdoll::Bone::Head)->GetTransform().Position().y;
  // 3 s, time enough to fall and well before the body is removed, so `root` can still be read.
  Steps(150);
  const float headAfter = root.GetComponent<Ragdoll>()->BoneObject(Ragdoll::Bone::Head)->GetTransform().Position().y;
  EXPECT_LT(headAfter, headBefore - 0.5f) << "the body collapses";
  EXPECT_GT(headAfter, -0.2f) << "onto the floor, not through it";
}

TEST_F(Pedestrians, TheRagdollSwitchesBothWays) {
  GameObject& p = MakePedestrian({0, 0, 0});
  AICharacterControl& ai = *p.GetComponent<AICharacterControl>();
  Steps(1);
  GameObject& root = p.GetTransform().Find("RagdollRoot")->GetGameObject();
  // The bones start out still, so every pass is a real change of state.
  for (bool active : {true, false, true}) {
    // Despite its name, passing true sets the ragdoll going: the bones turn dynamic and their
    // colliders come on. False stills them again.
    ai.DisableRagdoll(active);
    for (Rigidbody* b : root.GetComponentsInChildren<Rigidbody>(true)) EXPECT_EQ(b->IsKinematic(), !active);
    for (Collider* c : root.GetComponentsInChildren<Collider>(true)) EXPECT_EQ(c->IsEnabled(), active);
  }
  EXPECT_EQ(root.GetComponentsInChildren<Rigidbody>(true).size(), 2u);
  EXPECT_TRUE(p.GetComponent<Rigidbody>()->IsKinematic()) << "the pedestrian's own body is not a bone";
}

}  // namespace
