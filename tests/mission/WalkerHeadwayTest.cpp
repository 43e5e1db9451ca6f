// Walkers of the real mission scene that walk and get no nearer where they are going (one held
// in place, as a walker circling a corner it cannot make is) give up and choose somewhere else;
// one that walks on freely keeps its way.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "MissionScene.h"
#include "mission/AICharacterControl.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/navigation/NavMeshAgent.h"

namespace {

class WalkerHeadway : public MissionScene {
 protected:
  // Sends the walker to a mesh point at least `metres` away; false when none was drawn.
  static bool SendFar(AICharacterControl& walker, float metres) {
    NavMeshAgent* a = walker.agent.Get();
    for (int i = 0; i < 200 && a; ++i) {
      const std::optional<Vector3> p = walker.GetRandomTargetPoint();
      if (p && Vector3::Distance(*p, walker.GetTransform().Position()) > metres && a->SetDestination(*p)) return true;
    }
    return false;
  }
};

TEST_F(WalkerHeadway, AWalkerHeldInPlaceChoosesAnotherWayAndAFreeOneKeepsItsOwn) {
  StartMission(0, 30);
  std::vector<AICharacterControl*> walkers;
  for (AICharacterControl* ai : Object::FindObjectsOfType<AICharacterControl>()) {
    if (ai->agent.Get() && ai->agent.Get()->IsOnNavMesh() && !ai->IsDead()) walkers.push_back(ai);
  }
  ASSERT_GE(walkers.size(), 2u);
  AICharacterControl& held = *walkers[0];
  AICharacterControl& free = *walkers[1];
  ASSERT_TRUE(SendFar(held, 80));
  ASSERT_TRUE(SendFar(free, 80));
  Frames(1);
  const Vector3 heldGoal = held.agent.Get()->Destination();
  const Vector3 freeGoal = free.agent.Get()->Destination();
  const Vector3 spot = held.GetTransform().Position();
  const auto holdFor = [&](double seconds) {
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
      Frames(1);
      held.GetTransform().SetPosition(spot);
    }
  };
  holdFor(AICharacterControl::kNoHeadwaySeconds - 1.0);
  EXPECT_EQ(held.agent.Get()->Destination(), heldGoal) << "a short hold changes nothing";
  holdFor(2.5);
  EXPECT_NE(held.agent.Get()->Destination(), heldGoal) << "held, it gives the way up";
  holdFor(4.0);
  EXPECT_EQ(free.agent.Get()->Destination(), freeGoal) << "walking on, it keeps its way";
  EXPECT_GT(free.agent.Get()->RemainingDistance(), free.agent.Get()->StoppingDistance()) << "still on its way";
}

}  // namespace
