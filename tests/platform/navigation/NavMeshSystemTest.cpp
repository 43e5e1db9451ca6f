#include "platform/navigation/NavMeshSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TestSupport.h"
#include "platform/navigation/NavTestWorld.h"

namespace {

// The open test floor, walked with `settings`.
void WalkTheFloorWith(const NavMeshSystem::Settings& settings) {
  NavMeshSystem::Get().Configure(settings);
  NavMeshSystem::Get().SetNavMesh(BuildTestMesh(Blocker::None));
}

class FarAgents : public EngineTest {
 protected:
  FarAgents() {
    NavMeshSystem::Settings s;
    s.farRadiusM = 5;
    s.farHysteresisM = 1;
    s.farIntervalFrames = 4;
    WalkTheFloorWith(s);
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

  // The distant one glides between its ticks, a step every other frame, never backwards. Its
  // crowd position only changes on its crowd's ticks, the near one's every frame.
  float lastZ = distant.GetTransform().Position().z;
  Vector3 lastNear = nearby.NextPosition(), lastFar = distant.NextPosition();
  int still = 0, stillRun = 0, longestStill = 0, nearTicks = 0, farTicks = 0;
  for (int f = 0; f < 60; ++f) {
    Frames(1);
    const float z = distant.GetTransform().Position().z;
    EXPECT_GE(z, lastZ - 0.02f) << "frame " << f;
    if (z <= lastZ + 1e-4f) {
      ++still;
      longestStill = std::max(longestStill, ++stillRun);
    } else {
      stillRun = 0;
    }
    lastZ = z;
    if (nearby.NextPosition() != lastNear) ++nearTicks;
    if (distant.NextPosition() != lastFar) ++farTicks;
    lastNear = nearby.NextPosition();
    lastFar = distant.NextPosition();
  }
  EXPECT_GE(still, 15) << "between ticks it glides every other frame";
  EXPECT_LE(longestStill, 2) << "never more than two frames running without a step";
  EXPECT_GE(nearTicks, 58) << "a near agent is ticked every frame";
  EXPECT_GE(farTicks, 14);
  EXPECT_LE(farTicks, 16) << "a far one every fourth";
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

using FocusRadius = EngineTest;

// The game gives the radius with the focus, mid-scene, on a system set up with every agent near.
TEST_F(FocusRadius, GivenMidWalkItSendsFarAgentsAwayAndClearingItBringsThemBack) {
  NavMeshSystem& nav = NavMeshSystem::Get();
  nav.SetNavMesh(BuildTestMesh(Blocker::None));
  std::vector<NavMeshAgent*> walkers;
  for (int i = 0; i < 6; ++i) {
    const float x = -7.5f + 3.0f * static_cast<float>(i);
    walkers.push_back(&SpawnAgent({x, 0, -8}));
    ASSERT_TRUE(walkers.back()->SetDestination({x, 0, 8}));
  }
  Frames(30);
  EXPECT_EQ(nav.FarAgentCount(), 0);
  nav.SetFocus({-8, 0, -3}, 4);
  Frames(1);
  EXPECT_EQ(nav.GetSettings().farRadiusM, 4.0f);
  // The walkers at x = 1.5, 4.5 and 7.5 are beyond 9 m (4 m and the 5 m band); x = -1.5 is
  // 6.5 m to the side and stays near.
  EXPECT_EQ(nav.FarAgentCount(), 3);
  for (NavMeshAgent* w : walkers) EXPECT_TRUE(w->RemainingDistance() > 0) << "each keeps its way";
  Frames(60);
  nav.ClearFocus();
  Frames(1);
  EXPECT_EQ(nav.FarAgentCount(), 0);
  Seconds(8);
  for (NavMeshAgent* w : walkers) {
    EXPECT_LT(Vector3::Distance(w->GetTransform().Position(), {w->GetTransform().Position().x, 0, 8}), 0.3f);
    EXPECT_FALSE(w->PathPending());
  }
}

TEST_F(FocusRadius, FarMovesAreCappedPerFrame) {
  NavMeshSystem::Settings s;
  s.maxMigrationsPerFrame = 3;
  NavMeshSystem& nav = NavMeshSystem::Get();
  nav.Configure(s);
  nav.SetNavMesh(BuildTestMesh(Blocker::None));
  for (int i = 0; i < 8; ++i) SpawnAgent({-7.0f + 2.0f * static_cast<float>(i), 0, 8});
  nav.SetFocus({0, 0, -9}, 2);
  Frames(1);
  EXPECT_EQ(nav.FarAgentCount(), 3);
  Frames(1);
  EXPECT_EQ(nav.FarAgentCount(), 6);
  Frames(1);
  EXPECT_EQ(nav.FarAgentCount(), 8);
}

// Near agents close to the focus sample their way round each other finely, those farther out
// coarsely; which, follows the agent's distance as the focus moves, with a band between.
class Steering : public EngineTest {
 protected:
  Steering() {
    NavMeshSystem::Settings s;
    s.avoidanceQuality = 3;
    s.distantAvoidanceQuality = 0;
    s.closeRadiusM = 4;
    WalkTheFloorWith(s);
  }
};

TEST_F(Steering, FollowsTheDistanceFromTheFocusWithABand) {
  NavMeshSystem& nav = NavMeshSystem::Get();
  NavMeshAgent& agent = SpawnAgent({0, 0, 0});
  struct Case {
    float focusX;  // the agent stands at x = 0
    int quality;
  };
  // Close within 4 m, distant beyond 7 m; between, it keeps what it had.
  const Case cases[] = {{2, 3}, {6, 3}, {8, 0}, {6, 0}, {3, 3}, {-9, 0}, {-5.5f, 0}, {-3.9f, 3}};
  for (const Case& c : cases) {
    nav.SetFocus({c.focusX, 0, 0});
    Frames(1);
    EXPECT_EQ(nav.AvoidanceQualityOf(agent), c.quality) << "focus at x = " << c.focusX;
  }
  nav.ClearFocus();
  nav.SetFocus({9, 0, 9});
  Frames(1);
  ASSERT_EQ(nav.AvoidanceQualityOf(agent), 0);
  nav.ClearFocus();
  Frames(1);
  EXPECT_EQ(nav.AvoidanceQualityOf(agent), 3) << "without a focus every near agent is close";
}

// Two walkers meeting head-on pass each other, close to the focus and far from it alike.
TEST_F(Steering, WalkersMeetingHeadOnPassEachOtherCloseOrDistant) {
  NavMeshSystem& nav = NavMeshSystem::Get();
  for (const Vector3 focus : {Vector3{0, 0, 0}, Vector3{9, 0, 9}}) {
    nav.SetFocus(focus);
    NavMeshAgent& a = SpawnAgent({-6, 0, 1});
    NavMeshAgent& b = SpawnAgent({6, 0, 1});
    Frames(1);
    const int quality = nav.AvoidanceQualityOf(a);
    EXPECT_EQ(quality, focus.x == 0 ? 3 : 0);
    ASSERT_TRUE(a.SetDestination({6, 0, 1}));
    ASSERT_TRUE(b.SetDestination({-6, 0, 1}));
    float closest = 100;
    for (int f = 0; f < 8 * 60; ++f) {
      Frames(1);
      closest = std::min(closest, Vector3::Distance(a.GetTransform().Position(), b.GetTransform().Position()));
    }
    EXPECT_GT(closest, 0.8f * (a.Radius() + b.Radius())) << "quality " << quality << ": they keep apart";
    EXPECT_LT(Vector3::Distance(a.GetTransform().Position(), {6, 0, 1}), 0.3f) << "quality " << quality;
    EXPECT_LT(Vector3::Distance(b.GetTransform().Position(), {-6, 0, 1}), 0.3f) << "quality " << quality;
    Object::Destroy(a.GetGameObject());
    Object::Destroy(b.GetGameObject());
    Frames(1);
  }
}

}  // namespace
