#include "platform/navigation/NavMeshSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "platform/navigation/NavTestWorld.h"

namespace {

class FarAgents : public EngineTest {
 protected:
  FarAgents() {
    NavMeshSystem::Settings s;
    s.farRadiusM = 5;
    s.farHysteresisM = 1;
    s.farIntervalFrames = 4;
    NavMeshSystem::Get().Configure(s);
    NavMeshSystem::Get().SetNavMesh(BuildTestMesh(Blocker::None));
  }
};

TEST_F(FarAgents, AreTickedLessOftenYetStillArrive) {
  NavMeshSystem& nav = NavMeshSystem::Get();
  nav.SetFocus({-8, 0, -8});
  NavMeshAgent& nearby = SpawnAgent({-7, 0, -7}, "near");
  NavMeshAgent& distant = SpawnAgent({8, 0, -8}, "far");
  ASSERT_TRUE(nearby.SetDestination({-7, 0, -3}));
  ASSERT_TRUE(distant.SetDestination({8, 0, 8}));
  Frames(1);
  EXPECT_EQ(nav.FarAgentCount(), 1);
  EXPECT_EQ(nav.AgentCount(), 2);

  // The distant one glides between its ticks: it moves every frame, never backwards.
  float lastZ = distant.GetTransform().Position().z;
  int still = 0;
  for (int f = 0; f < 60; ++f) {
    Frames(1);
    const float z = distant.GetTransform().Position().z;
    EXPECT_GE(z, lastZ - 0.02f) << "frame " << f;
    if (z <= lastZ + 1e-4f) ++still;
    lastZ = z;
  }
  EXPECT_LT(still, 5);
  Seconds(6);
  EXPECT_LT(Vector3::Distance(distant.GetTransform().Position(), {8, 0, 8}), 0.3f);
  EXPECT_LT(Vector3::Distance(nearby.GetTransform().Position(), {-7, 0, -3}), 0.3f);
}

TEST_F(FarAgents, MoveBetweenNearAndFarAsTheFocusMovesAndKeepTheirWay) {
  NavMeshSystem& nav = NavMeshSystem::Get();
  NavMeshAgent& agent = SpawnAgent({-8, 0, 0});
  Frames(1);
  EXPECT_EQ(nav.FarAgentCount(), 0) << "no focus: everyone is near";
  nav.SetFocus({8, 0, 0});
  Frames(1);
  EXPECT_EQ(nav.FarAgentCount(), 1);
  ASSERT_TRUE(agent.SetDestination({8, 0, 0}));
  nav.SetFocus({-8, 0, 0});
  Frames(1);
  EXPECT_EQ(nav.FarAgentCount(), 0);
  nav.SetFocus({5, 0, 0});  // the agent walks out of the near circle, then back in
  Seconds(8);
  EXPECT_LT(Vector3::Distance(agent.GetTransform().Position(), {8, 0, 0}), 0.3f);
  EXPECT_EQ(nav.FarAgentCount(), 0);
}

}  // namespace
