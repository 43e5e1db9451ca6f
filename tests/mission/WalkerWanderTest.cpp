// Walkers of the real mission scene wander round where they are: each destination a walker
// draws lies within its wander radius of where it stood when it drew it, on the sidewalks.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "MissionScene.h"
#include "mission/AICharacterControl.h"
#include "platform/Handle.h"
#include "platform/Object.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshHit.h"

namespace {

using WalkerWander = MissionScene;

TEST_F(WalkerWander, EachNewDestinationLiesWithinTheWanderRadiusOfTheWalker) {
  StartMission(0, 2);
  struct Watched {
    Handle<AICharacterControl> walker;
    Vector3 destination;
    bool known = false;  // its destination was seen once: a change after it is a new draw
  };
  std::map<AICharacterControl*, Watched> watched;
  int draws = 0;
  for (int f = 0; f < 45 * 60; ++f) {
    // Where each walker stands in the frame it may draw in (the crowd moves it at the end).
    std::map<AICharacterControl*, Vector3> stood;
    for (AICharacterControl* ai : Object::FindObjectsOfType<AICharacterControl>()) {
      if (!ai->IsDead()) stood[ai] = ai->GetTransform().Position();
      if (!watched.count(ai)) {
        ASSERT_LT(ai->wanderRadius, 100.0f) << "a mission walker wanders round where it is";
        watched[ai].walker = ai;
      }
    }
    Frames(1);
    for (auto& [key, w] : watched) {
      AICharacterControl* ai = w.walker.Get();
      if (!ai || ai->IsDead() || !stood.count(key)) continue;
      NavMeshAgent* a = ai->agent.Get();
      if (!a || !a->IsOnNavMesh()) continue;
      const Vector3 goal = a->Destination();
      // A walker moved between near and far asks again for the same point: not a new draw.
      if (w.known && Vector3::Distance(goal, w.destination) < 0.5f) continue;
      const bool first = !w.known;
      w.known = true;
      w.destination = goal;
      if (first) continue;
      ++draws;
      const Vector3 at = stood[key];
      // The drawn point is moved to the mesh within a hundredth of the city's size.
      const float reach = ai->wanderRadius + ai->boundsSize / 100.0f + 0.5f;
      EXPECT_LE(std::fabs(goal.x - at.x), reach) << "frame " << f;
      EXPECT_LE(std::fabs(goal.z - at.z), reach) << "frame " << f;
      NavMeshHit hit;
      EXPECT_TRUE(NavMesh::SamplePosition(goal, hit, 0.1f, a->AreaMask())) << "on the walker's mesh";
    }
  }
  EXPECT_GE(draws, 15) << "the crowd went on drawing destinations";
}

}  // namespace
