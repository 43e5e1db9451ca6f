/*
 * Walks agents over small test meshes frame by frame and checks both what an agent reports and
 * where its object really ends up. Each test installs a mesh through UseMesh and then spawns its
 * agents, so a spawned agent finds a mesh to join. A destination is then set, frames are run, and
 * the state is read back. The mesh, the crowd and its waiting queue belong to the one
 * NavMeshSystem that all agents share, so spawning, disabling or destroying one agent changes the
 * counts and can let another in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "TestSupport.h"
#include "platform/navigation/NavTestWorld.h"
#include "platform/Debug.h"

namespace {

class NavMeshAgentTest : public EngineTest {
 protected:
  // A failed ASSERT returns from this helper only, so the calling test goes on without the new
  // mesh.
  void UseMesh(Blocker blocker) {
    auto mesh = BuildTestMesh(blocker);
    ASSERT_TRUE(mesh);
    NavMeshSystem::Get().SetNavMesh(std::move(mesh));
  }
  // Runs frames until the agent has arrived (or `seconds` pass); true when it arrived.
  bool WalkUntilArrived(NavMeshAgent& agent, double seconds, const std::function<void(Vector3)>& each = {}) {
    // Counts 60 frames to the second, so a limit of 20 seconds is 1200 frames.
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
      Frames(1);
      // The default `each` is an empty std::function, and calling that would throw.
      if (each) each(agent.GetTransform().Position());
      // An agent without a destination reports 0 m left and would count as arrived after one
      // frame, so callers assert SetDestination first. With a stopping distance of 3 this turns
      // true at 3.1 m.
      if (!agent.PathPending() && agent.RemainingDistance() <= agent.StoppingDistance() + 0.1f) return true;
    }
    return false;
  }
};

struct DetourCase {
  const char* name;
  Blocker blocker;
  // True when a point lies inside what the agent must go round.
  bool (*blocked)(Vector3);
};

class AgentGoesRound : public NavMeshAgentTest, public ::testing::WithParamInterface<DetourCase> {};

TEST_P(AgentGoesRound, ReachesTheDestinationWithoutCrossingTheObstacle) {
  UseMesh(GetParam().blocker);
  NavMeshAgent& agent = SpawnAgent({0, 0, -8});
  Frames(1);
  ASSERT_TRUE(agent.IsOnNavMesh());
  ASSERT_TRUE(agent.SetDestination({0, 0, 8}));
  // The callback sees the position after each frame, the arriving one included, so a single frame
  // inside the obstacle fails the test.
  int blockedFrames = 0;
  float widest = 0;
  const bool arrived = WalkUntilArrived(agent, 20, [&](Vector3 p) {
    if (GetParam().blocked(p)) ++blockedFrames;
    widest = std::max(widest, std::fabs(p.x));
  });
  EXPECT_TRUE(arrived);
  // Arrival is judged from the agent's own remaining distance; this checks the object itself.
  EXPECT_LT(Vector3::Distance(agent.GetTransform().Position(), {0, 0, 8}), 0.3f);
  EXPECT_EQ(blockedFrames, 0);
  // Start and goal both lie at x = 0, so a straight walk would leave `widest` near 0. The absolute
  // value accepts a detour on either side.
  EXPECT_GT(widest, 4.0f) << "the straight line was blocked, so the path must swing wide";
}

// The wall's strip has no lower bound in x, so the only accepted crossing of z = 0 is at x = 6 or
// beyond. The strip is 0.4 m deep, and at 60 frames a second an agent would need more than 24 m/s
// to jump it unseen. The hole is an 8 m square round the origin.
INSTANTIATE_TEST_SUITE_P(
    Obstacles, AgentGoesRound,
    ::testing::Values(DetourCase{"Wall", Blocker::Wall,
                                 [](Vector3 p) { return p.x < 6.0f && std::fabs(p.z) < 0.2f; }},
                      DetourCase{"Hole", Blocker::Hole,
                                 [](Vector3 p) { return std::fabs(p.x) < 4.0f && std::fabs(p.z) < 4.0f; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavMeshAgentTest, PathIsPendingUntilTheCrowdHasSearchedIt) {
  UseMesh(Blocker::Wall);
  NavMeshAgent& agent = SpawnAgent({0, 0, -8});
  EXPECT_FALSE(agent.PathPending());
  EXPECT_EQ(agent.RemainingDistance(), 0.0f) << "no destination yet";
  ASSERT_TRUE(agent.SetDestination({0, 0, 8}));
  EXPECT_TRUE(agent.PathPending());
  // Infinity keeps an agent whose path is not yet known from passing for one that has arrived,
  // which 0 would do.
  EXPECT_EQ(agent.RemainingDistance(), std::numeric_limits<float>::infinity());
  Frames(1);
  EXPECT_FALSE(agent.PathPending());
  // Round the wall's end at x = 6: at least the two legs to the gap, more than the 16 m line.
  const float legs = 2 * std::hypot(6.0f, 8.0f);
  // `legs` is 2 * 10 = 20 m, so the first distance must fall between 19.5 and 23 m; the straight
  // 16 m would fail.
  const float first = agent.RemainingDistance();
  EXPECT_GT(first, legs - 0.5f);
  EXPECT_LT(first, legs + 3.0f);
  Frames(60);
  EXPECT_LT(agent.RemainingDistance(), first - 2.0f) << "a second of walking shortens the path";
  EXPECT_GT(agent.DesiredVelocity().Magnitude(), 1.0f);
}

TEST_F(NavMeshAgentTest, StopsAtTheStoppingDistance) {
  UseMesh(Blocker::None);
  NavMeshAgent& agent = SpawnAgent({0, 0, -8});
  agent.SetStoppingDistance(3);
  Frames(1);
  ASSERT_TRUE(agent.SetDestination({0, 0, 8}));
  ASSERT_TRUE(WalkUntilArrived(agent, 10));
  Frames(120);  // brakes from walking speed
  const float left = Vector3::Distance(agent.GetTransform().Position(), {0, 0, 8});
  // Braking may carry the agent past the 3 m line, but one that walked on to the destination would
  // fall below 1.5 m.
  EXPECT_GT(left, 1.5f);
  EXPECT_LT(left, 3.05f);
  EXPECT_LT(agent.Velocity().Magnitude(), 0.05f);
  EXPECT_FALSE(agent.PathPending());
}

TEST_F(NavMeshAgentTest, DisablingRemovesTheAgentFromTheCrowdAndEnablingPutsItBack) {
  UseMesh(Blocker::None);
  NavMeshAgent& a = SpawnAgent({-3, 0, 0}, "a");
  NavMeshAgent& b = SpawnAgent({3, 0, 0}, "b");
  NavMeshSystem& nav = NavMeshSystem::Get();
  EXPECT_EQ(nav.AgentCount(), 2);
  ASSERT_TRUE(a.SetDestination({-3, 0, 8}));

  // No frame runs between this call and the checks below, so leaving the crowd has to take effect
  // at once.
  a.SetEnabled(false);
  EXPECT_EQ(nav.AgentCount(), 1);
  EXPECT_FALSE(a.IsOnNavMesh());
  EXPECT_FALSE(a.SetDestination({0, 0, 5}));
  EXPECT_FALSE(a.PathPending());
  const Vector3 parked = a.GetTransform().Position();
  Frames(30);
  EXPECT_EQ(a.GetTransform().Position(), parked) << "a disabled agent does not move its object";

  a.SetEnabled(true);
  EXPECT_EQ(nav.AgentCount(), 2);
  EXPECT_TRUE(a.IsOnNavMesh());
  // Neither infinity nor the old 8 m: the agent comes back with no destination and needs a new
  // SetDestination to walk.
  EXPECT_EQ(a.RemainingDistance(), 0.0f) << "the old path went with the disabling";

  // Unlike after SetEnabled, a frame is run before the count is read.
  Object::Destroy(b.GetGameObject());
  Frames(1);
  EXPECT_EQ(nav.AgentCount(), 1);
}

TEST_F(NavMeshAgentTest, DestinationsThatCannotBeReachedAreRefused) {
  UseMesh(Blocker::None);
  NavMeshAgent& agent = SpawnAgent({0, 0, 0});
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(agent.SetDestination({100, 0, 100})) << "far off the mesh";
  EXPECT_FALSE(agent.SetDestination({0, 50, 0})) << "high above it";
  EXPECT_FALSE(agent.SetDestination({inf, inf, inf})) << "a failed sample's point";
  // NaN compares false with everything, so a distance check written the wrong way round would let
  // it through.
  EXPECT_FALSE(agent.SetDestination({std::nanf(""), 0, 0}));
  // Had a refused call left a request behind, this would be infinity or a path length.
  EXPECT_EQ(agent.RemainingDistance(), 0.0f);
  EXPECT_TRUE(agent.SetDestination({12, 0, 0})) << "just off the edge snaps to it";
  // Destination gives the snapped point on the mesh, not the x = 12 that was asked for.
  EXPECT_NEAR(agent.Destination().x, kFloorEdge, 0.1f);
}

TEST_F(NavMeshAgentTest, AnAgentOffTheMeshSaysSoOnce) {
  UseMesh(Blocker::None);
  // Has to exist before the spawn, because the error is expected from the spawn itself, with no
  // frame run.
  LogCapture log;
  NavMeshAgent& agent = SpawnAgent({50, 0, 50}, "lost");
  EXPECT_FALSE(agent.IsOnNavMesh());
  EXPECT_EQ(log.CountErrors(), 1);
  EXPECT_TRUE(log.ContainsError("'lost'"));
  EXPECT_TRUE(agent.Warp({1, 0, 1}));
  EXPECT_TRUE(agent.IsOnNavMesh());
  EXPECT_NEAR(agent.GetTransform().Position().x, 1.0f, 1e-3f);
}

TEST_F(NavMeshAgentTest, WithoutUpdatePositionTheAgentFollowsTheObjectAndOnlyAdvises) {
  UseMesh(Blocker::None);
  NavMeshAgent& agent = SpawnAgent({0, 0, -8});
  agent.SetUpdatePosition(false);
  agent.SetUpdateRotation(false);
  Frames(1);
  ASSERT_TRUE(agent.SetDestination({0, 0, 8}));
  Frames(10);
  EXPECT_LT(Vector3::Distance(agent.GetTransform().Position(), {0, 0, -8}), 1e-3f)
      << "the agent does not move the body";
  const Vector3 want = agent.DesiredVelocity();
  EXPECT_GT(want.z, 1.0f) << "but says where it should go";
  EXPECT_NEAR(want.x, 0.0f, 0.3f);
  // A motor moves the body at half the advised speed, as the pedestrians do.
  for (int f = 0; f < 120; ++f) {
    Transform& t = agent.GetTransform();
    // Half the advice for one frame: 2 m/s moves the body 2 * 0.5 / 60, about 0.017 m.
    t.SetPosition(t.Position() + agent.DesiredVelocity() * 0.5f / 60.0f);
    Frames(1);
    // An agent that walked on at its own full speed would draw ahead of the body and break this
    // within the 120 frames.
    EXPECT_LT(Vector3::Distance(agent.NextPosition(), t.Position()), 0.1f) << "frame " << f;
  }
  // Gaining 2 m in 2 seconds at half speed takes an average advice above 2 m/s.
  EXPECT_GT(agent.GetTransform().Position().z, -6.0f);
  EXPECT_EQ(agent.GetTransform().Rotation(), Quaternion::Identity());
}

TEST_F(NavMeshAgentTest, UpdateRotationTurnsTheObjectTowardsItsWay) {
  UseMesh(Blocker::None);
  NavMeshAgent& agent = SpawnAgent({-8, 0, 0});
  agent.SetAngularSpeed(720);
  Frames(1);
  ASSERT_TRUE(agent.SetDestination({8, 0, 0}));
  Frames(60);
  // A dot product of 0.95 allows about 18 degrees off; at 720 degrees a second a quarter turn
  // takes an eighth of a second.
  EXPECT_GT(Vector3::Dot(agent.GetTransform().Forward(), Vector3::Right()), 0.95f);
}

TEST_F(NavMeshAgentTest, NothingMovesWhileTheTimeScaleIsZero) {
  UseMesh(Blocker::None);
  NavMeshAgent& agent = SpawnAgent({0, 0, -8});
  Frames(1);
  ASSERT_TRUE(agent.SetDestination({0, 0, 8}));
  Frames(10);
  Time::SetTimeScale(0);
  const Vector3 held = agent.GetTransform().Position();
  Frames(60);
  EXPECT_EQ(agent.GetTransform().Position(), held);
  // The time scale is static state, so it is put back before the walk resumes. The 0.2 m asked for
  // in 10 frames is an average of 1.2 m/s.
  Time::SetTimeScale(1);
  Frames(10);
  EXPECT_GT(agent.GetTransform().Position().z, held.z + 0.2f);
}

// Agents that find the crowd full wait off the mesh, in the order they came, and join where
// they stand as places free; a waiting agent that goes away leaves the queue.
TEST_F(NavMeshAgentTest, AFullCrowdKeepsNewAgentsWaitingUntilAPlaceFrees) {
  NavMeshSystem::Settings settings;
  settings.maxAgents = 2;
  NavMeshSystem& nav = NavMeshSystem::Get();
  // The limit of two is in force before the first spawn, so the third agent already finds the
  // crowd full.
  nav.Configure(settings);
  UseMesh(Blocker::None);
  NavMeshAgent& first = SpawnAgent({-3, 0, 0});
  NavMeshAgent& second = SpawnAgent({0, 0, 0});
  // Made after the two agents that fit, so it records only what the waiting ones cause.
  LogCapture log;
  NavMeshAgent& third = SpawnAgent({3, 0, 0}, "third");
  NavMeshAgent& fourth = SpawnAgent({3, 0, 2}, "fourth");
  NavMeshAgent& fifth = SpawnAgent({3, 0, -2}, "fifth");
  EXPECT_FALSE(third.IsOnNavMesh());
  EXPECT_TRUE(third.IsWaitingForCrowd());
  EXPECT_FALSE(third.SetDestination({0, 0, 3})) << "no path while it waits";
  EXPECT_EQ(log.CountErrors(), 0) << "a full crowd is no fault";
  EXPECT_TRUE(log.ContainsInfo("full"));
  EXPECT_EQ(nav.AgentCount(), 2);
  EXPECT_EQ(nav.WaitingAgentCount(), 3);
  Frames(30);
  EXPECT_EQ(third.GetTransform().Position(), (Vector3{3, 0, 0})) << "a waiting agent stays put";

  // The queue was third, fourth, fifth; now fifth stands directly behind third.
  fourth.GetGameObject().SetActive(false);  // gives up its turn
  EXPECT_EQ(nav.WaitingAgentCount(), 2);
  Object::Destroy(first.GetGameObject());
  Frames(1);
  EXPECT_TRUE(third.IsOnNavMesh()) << "the first to wait takes the first place freed";
  EXPECT_FALSE(third.IsWaitingForCrowd());
  EXPECT_TRUE(fifth.IsWaitingForCrowd());
  EXPECT_NEAR(third.GetTransform().Position().x, 3.0f, 0.3f) << "it joins where it stood";
  ASSERT_TRUE(third.SetDestination({3, 0, 6}));
  EXPECT_TRUE(WalkUntilArrived(third, 10));

  // Disabling frees a place just as destroying does; fifth takes it, which empties the queue and
  // leaves third and fifth in the crowd.
  second.SetEnabled(false);
  Frames(1);
  EXPECT_TRUE(fifth.IsOnNavMesh());
  EXPECT_EQ(nav.WaitingAgentCount(), 0);
  EXPECT_EQ(nav.AgentCount(), 2);
}

}  // namespace
