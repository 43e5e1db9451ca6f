// Walkers of the real mission scene when the crowds have fewer places than there are people:
// those without a place stand still, off the mesh, and take the places of walkers who leave
// the street or are run over, then wander like everyone else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MissionScene.h"
#include "game/GameTags.h"
#include "mission/AICharacterControl.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace {

enum class Goes { Leaves, RunOver };

struct PlaceCase {
  const char* name;
  Goes goes;
};

class CrowdPlaces : public MissionScene, public ::testing::WithParamInterface<PlaceCase> {
 protected:
  // A car's body dropped onto the walker: the walker dies as under any vehicle.
  static void RunOver(AICharacterControl& walker) {
    GameObject& car = GameObject::Create("Car");
    car.GetTransform().SetPosition(walker.GetTransform().Position() + Vector3{0, 0.6f, 0});
    Rigidbody& body = car.AddComponent<Rigidbody>();
    body.SetMass(1000);
    body.SetUseGravity(false);
    body.SetVelocity({2, 0, 0});
    GameObject& bodywork = GameObject::Create("Bodywork");
    bodywork.GetTransform().SetParent(&car.GetTransform(), false);
    bodywork.SetTag(GameTags::Vehicle);
    bodywork.AddComponent<BoxCollider>().SetSize({1, 1, 1});
  }
  static NavMeshAgent* AgentOf(AICharacterControl& walker) { return walker.agent.Get(); }
};

TEST_P(CrowdPlaces, AWalkerWithoutAPlaceStandsUntilOneFreesThenJoinsAndWalks) {
  StartMission(0, 2);
  NavMeshSystem& nav = NavMeshSystem::Get();
  // A place in the crowds for all but a few of the scene's walkers and passengers.
  NavMeshSystem::Settings settings = nav.GetSettings();
  const int crowds = 1 + settings.farIntervalFrames;
  settings.maxAgents = (nav.RegisteredAgentCount() - 1) / crowds;
  nav.Configure(settings);
  Frames(1);
  const int waiting = nav.WaitingAgentCount();
  ASSERT_GE(waiting, 1);
  ASSERT_EQ(nav.AgentCount() + waiting, nav.RegisteredAgentCount());

  AICharacterControl* stander = nullptr;
  std::vector<AICharacterControl*> walking;
  for (AICharacterControl* ai : Object::FindObjectsOfType<AICharacterControl>()) {
    NavMeshAgent* a = AgentOf(*ai);
    if (!a) continue;
    if (a->IsWaitingForCrowd()) {
      if (!stander) stander = ai;
    } else if (a->IsOnNavMesh()) {
      walking.push_back(ai);
    }
  }
  ASSERT_TRUE(stander) << "some pedestrian is among those waiting";
  ASSERT_GE(static_cast<int>(walking.size()), waiting);
  Handle<AICharacterControl> watched = stander;
  const Vector3 stood = stander->GetTransform().Position();
  Seconds(2);
  ASSERT_TRUE(watched);
  EXPECT_EQ(watched->GetTransform().Position(), stood) << "without a place it stands";
  EXPECT_FALSE(AgentOf(*watched)->IsOnNavMesh());

  // As many walkers go as wait: every one waiting gets a place.
  std::vector<Handle<GameObject>> gone;
  for (int i = 0; i < waiting; ++i) {
    AICharacterControl& walker = *walking[static_cast<size_t>(i)];
    gone.emplace_back(walker.GetGameObject());
    if (GetParam().goes == Goes::Leaves) {
      Object::Destroy(walker.GetGameObject());
    } else {
      RunOver(walker);
    }
  }
  Frames(3);
  for (const Handle<GameObject>& g : gone) {
    if (GetParam().goes == Goes::Leaves) {
      EXPECT_FALSE(g);
    } else {
      ASSERT_TRUE(g) << "the dead lie there for a while";
      EXPECT_EQ(g->GetComponent<AICharacterControl>(), nullptr) << "run over";
      EXPECT_EQ(g->GetComponent<NavMeshAgent>(), nullptr);
    }
  }
  ASSERT_TRUE(watched);
  EXPECT_EQ(nav.WaitingAgentCount(), 0);
  EXPECT_TRUE(AgentOf(*watched)->IsOnNavMesh());
  float farthest = 0;
  for (int f = 0; f < 8 * 60; ++f) {
    Frames(1);
    farthest = std::max(farthest, Vector3::Distance(watched->GetTransform().Position(), stood));
  }
  EXPECT_GT(farthest, 2.0f) << "it wanders off from where it stood";
}

INSTANTIATE_TEST_SUITE_P(Goes, CrowdPlaces,
                         ::testing::Values(PlaceCase{"ALeaves", Goes::Leaves}, PlaceCase{"ARunOver", Goes::RunOver}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
