// The traffic in the missions, in the real "Gameplay" scene the player sees: with "Traffic" on
// the city's cars drive round the mission's bus, keep off the lanes where the bus must stop,
// never land on the bus, carry the "Vehicle" tag, and stop for a person on the road.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TrafficChecks.h"
#include "content/CityBuilder.h"
#include "content/GameplayTemplates.h"
#include "content/MissionCatalog.h"
#include "content/Scenes.h"
#include "freedrive/TrafficManager.h"
#include "game/GameTags.h"
#include "game/MissionStatus.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "mission/AICharacterControl.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/SceneManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace {


class MissionTraffic : public EngineTest {
 protected:
  // Mission `index` as the mission map starts it, with "Traffic" on; `each` runs every frame
  // from the first, while the scene loads and the mission starts.
  template <class Check>
  void Start(int index, Check each) {
    PreferenceStore::SetInt(PrefKeys::Traffic, 1);
    PreferenceStore::SetInt(PrefKeys::SelectedLevel, index);
    RegisterScenes(ContentOptions{});
    ASSERT_TRUE(SceneManager::LoadScene(SceneNames::Gameplay));
    for (int i = 0; i < 600 && !MissionStatus::Current().bus; ++i) {
      Frames(1);
      each();
    }
    ASSERT_NE(MissionStatus::Current().bus.Get(), nullptr);
  }
  void Start(int index) {
    Start(index, [] {});
  }
  static const TrafficManager* Traffic() { return Object::FindObjectOfType<TrafficManager>(); }
  static Transform& Bus() { return MissionStatus::Current().bus->GetTransform(); }
  // Carries the bus to the lane of the street from `a` to `b`, `t` along it, at rest; or, when
  // a car is there, to a spot further along with none within 20 m, as a driver would arrive.
  static bool Carry(const TrafficManager& traffic, GridNode a, GridNode b, float t) {
    const CityLayout& city = CityBuilder::City();
    std::optional<Vector3> at;
    for (float along : {t, 0.3f, 0.7f}) {
      const Vector3 p = city.LanePoint(a, b, along);
      bool free = true;
      for (const TrafficManager::Car& c : traffic.Cars()) {
        free = free && Vector3::Distance(Flat(c.position), Flat(p)) > 20;
      }
      if (free && !at) at = p;
    }
    if (!at) return false;
    Bus().SetPosition(*at + Vector3(0, 0.6f, 0));
    Bus().SetRotation(Quaternion::LookRotation(CityLayout::Heading(a, b)));
    MissionStatus::Current().bus->GetComponent<Rigidbody>()->SetVelocity(Vector3::Zero());
    return true;
  }
};

// The stretches of lane where the bus must stop, as missions.json places them: each stop's
// bay and the finish, a bay's length of lane round each (their zones lie inside), grown by half
// a car's length each way, so a car whose centre lies inside has its body in the bay.
std::vector<Rect2> StopLanes(const MissionPlan& m, float carHalfLengthM) {
  const CityLayout& city = CityBuilder::City();
  std::vector<StreetSpot> spots{m.stop, m.finish};
  if (m.parking) spots.push_back(*m.parking);
  std::vector<Rect2> out;
  for (const StreetSpot& s : spots) {
    const Vector3 c = MissionCatalog::SpotPosition(s, city);
    const Vector3 h = CityLayout::Heading(s.from, s.to);
    const float along = kStopBayHalfLengthM + carHalfLengthM;
    const float across = city.Settings().laneWidth * 0.5f + carHalfLengthM;
    const float hx = std::fabs(h.x) > 0.5f ? along : across, hz = std::fabs(h.x) > 0.5f ? across : along;
    out.push_back({c.x - hx, c.z - hz, c.x + hx, c.z + hz});
  }
  return out;
}


}  // namespace

TEST_F(MissionTraffic, CarsKeepOffTheStopsAndTheFinishAndNeverLandOnTheBus) {
  const int index = 6;  // two stops and a finish
  const MissionPlan& plan = CityBuilder::Missions().missions.at(index);
  bool carsBeforeBus = false;
  Start(index, [&] {
    const TrafficManager* t = Traffic();
    if (t && !t->Cars().empty() && !MissionStatus::Current().bus) carsBeforeBus = true;
  });
  EXPECT_FALSE(carsBeforeBus) << "no car is placed before the bus is known";
  const TrafficManager* traffic = Traffic();
  ASSERT_NE(traffic, nullptr);
  ASSERT_TRUE(traffic->GetGameObject().ActiveSelf()) << "\"Traffic\" 1 switches the mission's traffic on";
  const std::vector<Rect2> stopLanes = StopLanes(plan, traffic->Settings.carLengthM * 0.5f);
  const Vector3 stop = MissionCatalog::SpotPosition(plan.stop, CityBuilder::City());

  // The bus waits at the depot, then stands in its boarding zone, then far off on the east side.
  struct Leg {
    double untilSeconds;
    std::optional<StreetSpot> carryTo;
  };
  const Leg legs[] = {{25, std::nullopt}, {50, plan.stop}, {75, StreetSpot{{5, 3}, {5, 4}, 0.5f}}};
  int carsByTheStop = 0;
  float travelled = 0;
  double now = 0;
  bool tagged = false;
  for (const Leg& leg : legs) {
    if (leg.carryTo) {
      ASSERT_TRUE(Carry(*traffic, leg.carryTo->from, leg.carryTo->to, leg.carryTo->t));
    }
    for (; now < leg.untilSeconds; now += 1.0 / 60.0) {
      Frames(1);
      for (const TrafficManager::Car& c : traffic->Cars()) {
        for (const Rect2& r : stopLanes) {
          ASSERT_FALSE(r.Contains(c.position.x, c.position.z))
              << "a car in a bay at " << c.position.x << ", " << c.position.z << " after " << now << " s";
        }
        ASSERT_FALSE(Touches(*traffic, c, Bus())) << "a car on the bus after " << now << " s";
        carsByTheStop += Vector3::Distance(Flat(c.position), Flat(stop)) < 30;
        travelled += c.speed / 60.0f;
      }
      if (!tagged && !traffic->Cars().empty()) {
        tagged = true;
        for (const TrafficManager::Car& c : traffic->Cars()) {
          const std::vector<Collider*> parts = c.object->GetComponentsInChildren<Collider>(true);
          ASSERT_FALSE(parts.empty());
          for (const Collider* part : parts) EXPECT_TRUE(part->CompareTag(GameTags::Vehicle));
        }
      }
    }
  }
  EXPECT_TRUE(tagged);
  EXPECT_GT(carsByTheStop, 60 * 5) << "the traffic drives by the stop's street while it keeps out of the bay";
  EXPECT_GT(travelled / static_cast<float>(traffic->Cars().size()), 200.0f) << "and keeps moving";
  EXPECT_EQ(MissionStatus::Current().kills, 0);
}

TEST_F(MissionTraffic, ACarStopsShortOfAPersonInItsLaneAndDrivesOnOnceTheyHaveGone) {
  Start(0);
  Seconds(3);
  const TrafficManager* traffic = Traffic();
  ASSERT_NE(traffic, nullptr);
  // A car well short of its stop line, near the bus (so it is not taken elsewhere), with no
  // other car between it and where the person will stand.
  std::optional<size_t> chosen;
  for (size_t i = 0; i < traffic->Cars().size() && !chosen; ++i) {
    const TrafficManager::Car& c = traffic->Cars()[i];
    if (c.crossing || traffic->Network.lanes[static_cast<size_t>(c.lane)].Length() - c.along < 20) continue;
    if (Vector3::Distance(Flat(c.position), Flat(Bus().Position())) > 130) continue;
    bool clear = true;
    for (const TrafficManager::Car& o : traffic->Cars()) {
      const float ahead = Vector3::Dot(o.position - c.position, c.heading);
      if (&o != &c && o.lane == c.lane && ahead > 0 && ahead < 14) clear = false;
    }
    if (clear) chosen = i;
  }
  ASSERT_TRUE(chosen.has_value());
  const TrafficManager::Car& car = traffic->Cars()[*chosen];
  const Vector3 heading = car.heading;
  const Vector3 at = car.position + heading * 12.0f;
  GameObject& person = Object::Instantiate(GameplayTemplates::Pedestrian(), at, Quaternion::LookRotation(heading));
  Seconds(6);
  EXPECT_EQ(car.speed, 0.0f) << "it waits for them";
  const float room = Vector3::Dot(person.GetTransform().Position() - car.position, heading) -
                     traffic->Settings.carLengthM * 0.5f;
  EXPECT_GT(room, 1.5f) << "short of them";
  const AICharacterControl* walker = person.GetComponent<AICharacterControl>();
  ASSERT_NE(walker, nullptr) << "they are alive";
  EXPECT_FALSE(walker->IsDead());
  EXPECT_EQ(MissionStatus::Current().kills, 0);
  Object::Destroy(person);
  Seconds(3);
  EXPECT_GT(car.speed, 1.0f) << "the road is clear again";
}

TEST_F(MissionTraffic, APersonACarDrivesIntoDiesAndCountsButOneWhoWalksIntoAStandingCarLives) {
  Start(0);
  Seconds(2);
  TrafficManager* traffic = Object::FindObjectOfType<TrafficManager>();
  ASSERT_NE(traffic, nullptr);
  ASSERT_GE(traffic->Cars().size(), 2u);
  // Its drivers stop for anyone ahead; to see what a car does to a person it reaches, the test
  // drives two of its cars by hand: one at a person standing 2 m ahead of it, at 3 m/s; the
  // other stands still while a person is put against its wing.
  traffic->SetEnabled(false);
  GameObject& driven = *traffic->Cars()[0].object.Get();
  GameObject& parked = *traffic->Cars()[1].object.Get();
  const float half = traffic->Settings.carLengthM * 0.5f;
  const Vector3 ahead = driven.GetTransform().Forward();
  Object::Instantiate(GameplayTemplates::Pedestrian(), driven.GetTransform().Position() + ahead * (half + 2.0f),
                      Quaternion::Identity());
  const Vector3 wing = parked.GetTransform().Right() *
                       (traffic->Settings.carWidthM * 0.5f + 0.05f);
  GameObject& beside =
      Object::Instantiate(GameplayTemplates::Pedestrian(), parked.GetTransform().Position() + wing, Quaternion::Identity());
  for (int frame = 0; frame < 90; ++frame) {
    driven.GetTransform().SetPosition(driven.GetTransform().Position() + ahead * (3.0f / 60.0f));
    Frames(1);
  }
  EXPECT_EQ(MissionStatus::Current().kills, 1) << "the one the car drove into";
  const AICharacterControl* alive = beside.GetComponent<AICharacterControl>();
  ASSERT_NE(alive, nullptr) << "the one by the standing car lives";
  EXPECT_FALSE(alive->IsDead());
}
