// A pedestrian standing in the lane of the mission's own bus, in the real "Gameplay" scene:
// below the kill speed the bus shoves the walker aside and keeps its pace (one that stood
// off the walkable mesh is back on it afterwards); above it the walker dies and the bus
// hardly notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "MissionScene.h"
#include "content/CityBuilder.h"
#include "content/GameplayTemplates.h"
#include "content/Scenes.h"
#include "core/GamePlayController.h"
#include "game/MissionStatus.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "mission/AICharacterControl.h"
#include "mission/BusStopsParent.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/SceneManager.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/HeldInput.h"
#include "platform/vehicle/VehicleController.h"

namespace {

struct StreetHit {
  const char* name;
  float kmh;  // the bus's speed as it reaches the walker
  bool dies;
  bool onCrossing;  // on the zebra crossing (walkable), or in the middle of the street (not)
};

void PrintTo(const StreetHit& c, std::ostream* os) { *os << c.kmh << " km/h"; }

class PedestrianInTraffic : public MissionScene, public ::testing::WithParamInterface<StreetHit> {
 protected:
  // Mission 0 as the mission map starts it, with its crowd sent home: the test's walker is
  // the only one, so no other can stray into the bus's lane while it is measured.
  void StartMission() {
    MissionScene::StartMission(0, 2);
    SendCrowdHome();
  }
  // A driver holding `metresPerSecond` on the pedals, as a steady foot would.
  static void Cruise(VehicleController& bus, float metresPerSecond) {
    VehicleInput in;
    in.throttle = std::clamp(0.5f + 2.0f * (metresPerSecond - bus.ForwardSpeed()), 0.0f, 1.0f);
    HoldInput(bus, in);
  }
};

TEST_P(PedestrianInTraffic, ABusBelowTheKillSpeedShovesTheWalkerAsideAndAboveItKillsWithoutSlowing) {
  const StreetHit& c = GetParam();
  StartMission();
  VehicleController* bus = MissionStatus::Current().bus.Get();
  ASSERT_NE(bus, nullptr);
  HoldInput(*bus, VehicleInput{});  // the test takes the wheel
  GamePlayController* run = GamePlayController::instance.Get();
  ASSERT_NE(run, nullptr);

  // A straight street off the mission's route, east toward the next intersection; in the
  // bus's lane, the zebra crossing before that intersection or the middle of the street.
  const CityLayout& city = CityBuilder::City();
  const GridNode from{3, 3}, to{4, 3};
  const Vector3 heading = CityLayout::Heading(from, to);
  const Vector3 right = CityLayout::RightOf(heading);
  const Vector3 crossing = c.onCrossing ? city.NodePosition(to) - heading * (city.RoadWidth() * 0.5f + 1.5f) +
                                              right * (city.Settings().laneWidth * 0.5f)
                                        : city.LanePoint(from, to, 0.5f);
  GameObject& walker = Object::Instantiate(GameplayTemplates::Pedestrian(), crossing, Quaternion::LookRotation(right));
  Handle<GameObject> alive = walker;
  Frames(2);
  NavMeshAgent& agent = *walker.GetComponent<NavMeshAgent>();
  ASSERT_EQ(agent.IsOnNavMesh(), c.onCrossing) << "the crossing is walkable, the lane is not";
  const float pace = agent.Speed();
  agent.SetSpeed(0);  // stands on the crossing until the bus has been by

  Transform& t = bus->GetTransform();
  Vector3 start = crossing - heading * 30.0f;
  start.y = t.Position().y;
  t.SetPosition(start);
  t.SetRotation(Quaternion::LookRotation(heading));
  Frames(60);  // settles on its wheels
  Rigidbody& body = *bus->GetComponent<Rigidbody>();
  const Collider& chassis = *t.Find("Body")->GetGameObject().GetComponent<Collider>();
  const float halfWidth = (chassis.SpanAlong(right).max - chassis.SpanAlong(right).min) * 0.5f;
  const float target = c.kmh / 3.6f;
  body.SetVelocity(heading * target);

  // The bus's speed as its nose reaches the walker, and its slowest in the second after.
  const float walkerAt = Vector3::Dot(crossing, heading) - 0.3f;
  float struck = -1;
  float slowest = std::numeric_limits<float>::infinity();
  int afterHit = 0;
  for (int f = 0; f < 360 && afterHit < 60; ++f) {
    Cruise(*bus, target);
    Frames(1);
    if (struck < 0 && chassis.SpanAlong(heading).max >= walkerAt) struck = bus->ForwardSpeed();
    if (struck < 0) continue;
    slowest = std::min(slowest, bus->ForwardSpeed());
    ++afterHit;
  }
  ASSERT_GT(struck, 0) << "the bus reached the crossing";
  ASSERT_EQ(struck > AICharacterControl::kKillSpeed, c.dies) << "struck at " << struck * 3.6f << " km/h";
  EXPECT_EQ(run->KilledPassengers, c.dies ? 1 : 0);
  if (c.dies) {
    EXPECT_GE(slowest, struck - 3.0f / 3.6f) << "from " << struck * 3.6f << " to " << slowest * 3.6f << " km/h";
  } else {
    EXPECT_GE(slowest, 0.9f * struck) << "from " << struck * 3.6f << " to " << slowest * 3.6f << " km/h";
  }
  for (int f = 0; f < 120; ++f) {
    Cruise(*bus, target);
    Frames(1);
  }
  EXPECT_GT(chassis.SpanAlong(heading).min - Vector3::Dot(crossing, heading), 5.0f) << "the bus went on";
  EXPECT_GT(bus->ForwardSpeed(), 0.8f * target);
  if (c.dies) return;

  ASSERT_TRUE(alive);
  const AICharacterControl* ai = walker.GetComponent<AICharacterControl>();
  ASSERT_NE(ai, nullptr);
  EXPECT_FALSE(ai->IsDead());
  const Vector3 stands = walker.GetTransform().Position();
  EXPECT_GT(std::fabs(Vector3::Dot(stands - crossing, right)), halfWidth + 0.3f) << "beside the bus's path";
  NavMeshHit on;
  EXPECT_TRUE(NavMesh::SamplePosition(stands, on, 0.2f)) << "on the walkable mesh, not in the road or a wall";
  EXPECT_TRUE(agent.IsOnNavMesh());
  agent.SetSpeed(pace);
  float walked = 0;  // from where it stands now
  Vector3 last = stands;
  for (int f = 0; f < 300; ++f) {
    Frames(1);
    walked += Vector3::Distance(walker.GetTransform().Position(), last);
    last = walker.GetTransform().Position();
  }
  EXPECT_GT(walked, 1.5f) << "it wanders on";
}

INSTANTIATE_TEST_SUITE_P(Speeds, PedestrianInTraffic,
                         ::testing::Values(StreetHit{"ThirtyKmhShoves", 30.0f, false, true},
                                           StreetHit{"FortyKmhKills", 40.0f, true, true},
                                           StreetHit{"ThirtyKmhShovesOneInTheLaneBackOntoTheSidewalk", 30.0f, false, false}),
                         [](const ::testing::TestParamInfo<StreetHit>& info) { return std::string(info.param.name); });

}  // namespace
