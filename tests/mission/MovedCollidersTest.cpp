// Colliders that the game moves, in the real "Gameplay" scene: static colliders sleep in the
// physics world (it re-boxes them only when they move), so a stop's zone moved by code must
// still fill when the bus drives into it at its new place, and a wall moved across the street
// ahead of the bus, however it gets there, must still stop the bus.
#include <gtest/gtest.h>

#include <string>

#include "MissionScene.h"
#include "game/MissionStatus.h"
#include "mission/BusStopScript.h"
#include "mission/BusStopsParent.h"
#include "platform/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/HeldInput.h"
#include "platform/vehicle/VehicleController.h"

namespace {

class MovedColliders : public MissionScene {
 protected:
  void SetUp() override {
    StartMission(0, 30);
    ASSERT_NE(Bus(), nullptr);
    SendCrowdHome();
    HoldInput(*Bus(), VehicleInput{});  // the test takes the wheel
    start_ = Bus()->GetTransform().Position();
    forward_ = Bus()->GetTransform().Forward();
    forward_.y = 0;
    forward_ = forward_.Normalized();
  }
  // A point `metres` ahead of where the bus stood at the start, at street level.
  Vector3 Ahead(float metres) const { return start_ + forward_ * metres; }
  // How far the bus has gone along the street since the start.
  float Travelled() const { return Vector3::Dot(Bus()->GetTransform().Position() - start_, forward_); }
  void Drive(float throttle, float brake = 0) {
    VehicleInput in;
    in.throttle = throttle;
    in.brake = brake;
    HoldInput(*Bus(), in);
  }

  Vector3 start_;
  Vector3 forward_;
};

TEST_F(MovedColliders, AStopsZoneMovedByCodeFillsWhenTheBusDrivesIntoItThere) {
  GameObject* zone = BusStopsParent::instance->AllBusStops[0]->GetComponent<BusStopScript>()->ParkingPoint.Get();
  ASSERT_NE(zone, nullptr);
  ASSERT_GT(Vector3::Distance(zone->GetTransform().Position(), Ahead(22)), 30.0f)
      << "the zone starts well away from its new place";
  Frames(2);  // the zone sits in the world at its old place first
  zone->GetTransform().SetPosition(Ahead(22));
  Drive(0.5f);
  for (int i = 0; i < 600 && Travelled() < 19; ++i) Frames(1);
  Drive(0, 1);
  for (int i = 0; i < 600 && !MissionStatus::Current().called; ++i) Frames(1);
  EXPECT_TRUE(MissionStatus::Current().called) << "the bus stood in the zone at its new place, "
                                               << Travelled() << " m along the street";
  EXPECT_EQ(MissionStatus::Current().phase, MissionStatus::Phase::Boarding);
}

// How a wall comes to stand across the street ahead of the bus after it was in the world
// somewhere else.
enum class Arrival { TransformSet, DisabledMovedEnabled, ParentMoved, GrandparentMoved, ObjectShownAfterMove };

struct WallCase {
  const char* name;
  Arrival arrival;
};

class MovedWall : public MovedColliders, public ::testing::WithParamInterface<WallCase> {};

TEST_P(MovedWall, StopsTheBusAtItsNewPlace) {
  const Vector3 away = start_ + Vector3{300, 0, 300};  // off the streets the bus drives
  const Vector3 wallAt = Ahead(20) + Vector3{0, 1.5f, 0};
  GameObject& base = GameObject::Create("WallBase");
  GameObject& holder = GameObject::Create("WallHolder");
  GameObject& wall = GameObject::Create("MovedWall");
  wall.SetLayer(Layers::kBuildings);
  const bool parented = GetParam().arrival == Arrival::ParentMoved;
  const bool grandparented = GetParam().arrival == Arrival::GrandparentMoved;
  if (parented || grandparented) wall.GetTransform().SetParent(&holder.GetTransform(), false);
  if (grandparented) holder.GetTransform().SetParent(&base.GetTransform(), false);
  (grandparented ? base : parented ? holder : wall).GetTransform().SetPosition(away);
  wall.GetTransform().SetRotation(Quaternion::LookRotation(forward_, Vector3::Up()));
  BoxCollider& box = wall.AddComponent<BoxCollider>();
  box.SetSize({30, 3, 1});
  Frames(3);  // in the world, far away, where it has gone to sleep

  switch (GetParam().arrival) {
    case Arrival::TransformSet:
      wall.GetTransform().SetPosition(wallAt);
      break;
    case Arrival::DisabledMovedEnabled:
      box.SetEnabled(false);
      Frames(1);
      wall.GetTransform().SetPosition(wallAt);
      Frames(1);
      box.SetEnabled(true);
      break;
    case Arrival::ParentMoved:
      holder.GetTransform().SetPosition(wallAt);
      break;
    case Arrival::GrandparentMoved:
      base.GetTransform().SetPosition(wallAt);
      break;
    case Arrival::ObjectShownAfterMove:
      wall.SetActive(false);
      Frames(1);
      wall.GetTransform().SetPosition(wallAt);
      wall.SetActive(true);
      break;
  }
  Drive(0.7f);
  Seconds(6);
  const float halfBus = 6.5f;  // more than half of any bus's length
  EXPECT_LT(Travelled(), 20.0f - 0.5f) << "the bus's middle stays short of the wall";
  EXPECT_GT(Travelled(), 20.0f - halfBus - 3.0f) << "the bus drove up to the wall";
  EXPECT_GT(Travelled(), 5.0f) << "the bus moved at all";
}

INSTANTIATE_TEST_SUITE_P(Arrivals, MovedWall,
                         ::testing::Values(WallCase{"TransformSet", Arrival::TransformSet},
                                           WallCase{"DisabledMovedEnabled", Arrival::DisabledMovedEnabled},
                                           WallCase{"ParentMoved", Arrival::ParentMoved},
                                           WallCase{"GrandparentMoved", Arrival::GrandparentMoved},
                                           WallCase{"ObjectShownAfterMove", Arrival::ObjectShownAfterMove}),
                         [](const ::testing::TestParamInfo<WallCase>& info) { return std::string(info.param.name); });

}  // namespace
