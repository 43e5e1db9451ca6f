// The "FreeDrive" scene as the game builds it: the saved bus in its paint, the traffic switch,
// the traffic that follows the bus round the city, the city's lanes and the pause menu.
#include "content/FreeDriveScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "TrafficChecks.h"
#include "content/CityBuilder.h"
#include "content/CityTraffic.h"
#include "content/Scenes.h"
#include "freedrive/PlayerCarSpawner.h"
#include "freedrive/TrafficManager.h"
#include "game/GameTags.h"
#include "game/PrefKeys.h"
#include "platform/Button.h"
#include "platform/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"

namespace {

// Registers the scenes but loads none, so a test can store its preferences first and then call
// Load, which builds the scene from them.
class FreeDrive : public EngineTest {
 protected:
  FreeDrive() { RegisterScenes(ContentOptions{}); }
  void Load() {
    // A failed assertion here leaves only Load, not the test that called it, which is why the
    // tests check the objects they need for null.
    ASSERT_TRUE(SceneManager::LoadScene(SceneNames::FreeDrive));
    Frames(2);
  }
  // Walks every object of the active scene, so it also finds those switched off, such as the
  // closed pause panel. Objects being destroyed are passed over, the first match wins, and no
  // match gives null.
  GameObject* Find(const char* name) {
    for (const auto& o : engine().ActiveScene().Objects()) {
      if (o->Name() == name && !o->IsDestroying()) return o.get();
    }
    return nullptr;
  }
  // False when the object is not there, when it has no Button, or when the button itself reports
  // that the press did nothing.
  bool Press(const char* name) {
    GameObject* o = Find(name);
    return o && o->GetComponent<Button>() && o->GetComponent<Button>()->Press();
  }
  // Returns the manager even when its object is switched off, so whether the traffic runs has to
  // be read from ActiveSelf.
  const TrafficManager* Traffic() {
    GameObject* o = Find("Traffic");
    return o ? o->GetComponent<TrafficManager>() : nullptr;
  }
};



int CarsWithin(const TrafficManager& traffic, Vector3 at, float metres) {
  int n = 0;
  // Each comparison adds 1 or 0. A car at exactly the given distance counts.
  for (const TrafficManager::Car& c : traffic.Cars()) n += Vector3::Distance(Flat(c.position), Flat(at)) <= metres;
  return n;
}

}  // namespace

TEST_F(FreeDrive, WithTrafficOnTheCarsDriveTheStreetsAroundTheSavedBus) {
  PreferenceStore::SetInt(PrefKeys::Traffic, 1);
  PreferenceStore::SetInt(PrefKeys::SelectedCar, 2);
  PreferenceStore::SetInt(PrefKeys::Default, 1);  // painted in the garage before
  // Only green is stored, at 0.7, and the body is expected as (0, 0.7, 0, 1), so red and blue must
  // come out as 0.
  PreferenceStore::SetFloat(PrefKeys::PaintKey(2, PrefKeys::GreenMat), 0.7f);
  Load();
  const CityLayout& city = CityBuilder::City();
  VehicleController* bus = Object::FindObjectOfType<VehicleController>();
  ASSERT_NE(bus, nullptr);
  ASSERT_TRUE(PlayerCarSpawner::instance);
  EXPECT_EQ(PlayerCarSpawner::instance->SelectedCar, 2);
  const Vector3 start = bus->GetTransform().Position();
  EXPECT_TRUE(city.OnRoad(start.x, start.z));
  bool painted = false;
  for (MeshRenderer* r : bus->GetGameObject().GetComponentsInChildren<MeshRenderer>(true)) {
    // Stays false when no mesh has this name, so a bus without its body fails as well as one in
    // the wrong paint.
    if (r->GetMesh() && r->GetMesh()->name == "BusBody") painted = r->MaterialFor(0)->GetColor() == Color(0, 0.7f, 0, 1);
  }
  EXPECT_TRUE(painted) << "the bus drives in its saved paint";

  const TrafficManager* traffic = Traffic();
  ASSERT_NE(traffic, nullptr);
  EXPECT_TRUE(traffic->GetGameObject().ActiveSelf());
  // The full number of cars must be there two frames after the load, not arrive bit by bit.
  EXPECT_EQ(static_cast<int>(traffic->Cars().size()), traffic->Settings.cars);
  Seconds(20);
  for (const TrafficManager::Car& c : traffic->Cars()) {
    EXPECT_TRUE(city.OnRoad(c.position.x, c.position.z)) << c.position.x << ", " << c.position.z;
    EXPECT_GT(Vector3::Distance(c.position, bus->GetTransform().Position()), 3.0f);
  }
  // Speeds are added up because single cars may rightly stand still at a crossing; one moving car
  // is enough.
  float moved = 0;
  for (const TrafficManager::Car& c : traffic->Cars()) moved += c.speed;
  EXPECT_GT(moved, 0.0f) << "the traffic is moving";
}

TEST_F(FreeDrive, TheTrafficFollowsTheBusAcrossTheCityAndNeverLandsOnIt) {
  PreferenceStore::SetInt(PrefKeys::Traffic, 1);
  Load();
  const CityLayout& city = CityBuilder::City();
  VehicleController* bus = Object::FindObjectOfType<VehicleController>();
  const TrafficManager* traffic = Traffic();
  ASSERT_NE(bus, nullptr);
  ASSERT_NE(traffic, nullptr);
  for (const TrafficManager::Car& c : traffic->Cars()) {
    ASSERT_TRUE(c.object->CompareTag(GameTags::Vehicle));
    for (const Collider* collider : c.object->GetComponentsInChildren<Collider>(true)) {
      EXPECT_TRUE(collider->CompareTag(GameTags::Vehicle)) << "every part of a car kills whom it touches";
    }
  }
  // The first second is checked frame by frame, since an overlap that lasts a single frame would
  // be missed by a check at the end.
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1);
    for (const TrafficManager::Car& c : traffic->Cars()) {
      ASSERT_FALSE(Touches(*traffic, c, bus->GetTransform()))
          << "a car made at " << c.position.x << ", " << c.position.z;
    }
  }
  // The bus is carried from one far corner of the city to the next; the streets round it fill
  // with cars within seconds, and no car is ever put down on it or drives into it.
  const int east = city.Settings().columns - 1, north = city.Settings().rows - 1;
  // Nodes count from 0, so the last column is columns - 1. Each drive names a street between two
  // neighbouring nodes, and together they touch all four corners of the grid.
  const struct {
    GridNode from, to;
  } drives[] = {{{east, north}, {east, north - 1}},
                {{0, north}, {1, north}},
                {{east, 0}, {east - 1, 0}},
                {{0, 1}, {0, 0}}};
  Rigidbody& body = *bus->GetComponent<Rigidbody>();
  for (const auto& d : drives) {
    SCOPED_TRACE("to the street from [" + std::to_string(d.from.i) + ", " + std::to_string(d.from.j) + "]");
    // Set down where no car is, as a driver would arrive.
    std::optional<Vector3> at;
    // The middle of the street is tried first, then 0.3 and 0.7 of the way. The first point with
    // no car within 20 m is kept; if all three are taken, the assertion below stops the test.
    for (float t : {0.5f, 0.3f, 0.7f}) {
      const Vector3 p = city.LanePoint(d.from, d.to, t);
      if (!at && CarsWithin(*traffic, p, 20) == 0) at = p;
    }
    ASSERT_TRUE(at.has_value());
    const Vector3 heading = CityLayout::Heading(d.from, d.to);
    bus->GetTransform().SetPosition(*at + Vector3(0, 0.6f, 0));
    bus->GetTransform().SetRotation(Quaternion::LookRotation(heading));
    // Without this the bus would keep the speed it had at the last place.
    body.SetVelocity(Vector3::Zero());
    // Starts at the largest int so that the first count replaces it.
    int fewest = INT_MAX;
    for (int frame = 0; frame < 60 * 8; ++frame) {
      Frames(1);
      for (const TrafficManager::Car& c : traffic->Cars()) {
        ASSERT_FALSE(Touches(*traffic, c, bus->GetTransform())) << "a car at " << c.position.x << ", " << c.position.z;
      }
      // Overlaps are checked in all 480 frames, but cars are counted only from frame 240, four
      // seconds in. Keeping the lowest count means a short gap in the traffic fails too.
      if (frame >= 60 * 4) fewest = std::min(fewest, CarsWithin(*traffic, bus->GetTransform().Position(), 150));
    }
    EXPECT_GE(fewest, 20) << "cars within 150 m of the bus from four seconds after it arrived";
  }
}

TEST_F(FreeDrive, WithTrafficOffTheBusDrivesAloneAndThePauseMenuLeadsBack) {
  PreferenceStore::SetInt(PrefKeys::Traffic, 2);  // only exactly 1 is on
  Load();
  ASSERT_NE(Object::FindObjectOfType<VehicleController>(), nullptr);
  ASSERT_NE(Traffic(), nullptr);
  // With the traffic off the manager still exists, but its object is inactive and it has made no
  // cars.
  EXPECT_FALSE(Traffic()->GetGameObject().ActiveSelf());
  EXPECT_TRUE(Traffic()->Cars().empty());

  ASSERT_TRUE(Press("PauseButton"));
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_TRUE(Find("PausePanel")->ActiveSelf());
  ASSERT_TRUE(Press("PauseContinue"));
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_FALSE(Find("PausePanel")->ActiveSelf());
  // Esc pauses and continues as the buttons do.
  for (bool paused : {true, false}) {
    // The key goes down for one frame and up for the next, so the second pass is a new press: the
    // first pauses, the second continues.
    InputFeed::Key(KeyCode::Escape, true);
    Frames(1);
    InputFeed::Key(KeyCode::Escape, false);
    Frames(1);
    EXPECT_EQ(Time::TimeScale(), paused ? 0.0f : 1.0f);
    EXPECT_EQ(Find("PausePanel")->ActiveSelf(), paused);
  }
  // The menu is left from a paused game on purpose: time stands at 0 here and must be back at 1 in
  // the main menu.
  ASSERT_TRUE(Press("PauseButton"));
  ASSERT_TRUE(Press("PauseMainMenu"));
  // Waits at most 600 frames, ten seconds at 60 a second, and stops as soon as the scene has
  // changed.
  for (int i = 0; i < 600 && SceneManager::ActiveSceneName() != "MainMenu"; ++i) Frames(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
  EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST(FreeDriveLanes, EveryStreetHasALaneEachWayOnTheRoadAndCarsWaitShortOfTheZebras) {
  const CityLayout& city = CityBuilder::City();
  const float carLength = 4.4f;
  const TrafficNetwork n = CityTraffic::Network(city, carLength);
  const std::vector<Rect2> zebras = city.CrossingRects();
  std::string error;
  ASSERT_TRUE(n.IsValid(error)) << error;
  const int c = city.Settings().columns, r = city.Settings().rows;
  // A grid of c by r crossings has c * (r - 1) streets one way and r * (c - 1) the other, each
  // with two lanes. For 3 by 2 that is 2 * (3 + 4) = 14 lanes.
  EXPECT_EQ(n.lanes.size(), static_cast<size_t>(2 * (c * (r - 1) + r * (c - 1))));
  EXPECT_EQ(n.crossings.size(), static_cast<size_t>(c * r));
  for (const TrafficLane& l : n.lanes) {
    for (const Vector3& p : {l.start, l.end, (l.start + l.end) * 0.5f}) EXPECT_TRUE(city.OnRoad(p.x, p.z));
    // Right-hand traffic: the lane lies right of the street's middle.
    const Vector3 mid = (n.crossings[static_cast<size_t>(l.from)].center + n.crossings[static_cast<size_t>(l.to)].center) * 0.5f;
    // A quarter turn to the right on the ground: heading east, (1, 0, 0), gives (0, 0, -1), south.
    // A lane on the middle line itself gives 0 and fails.
    const Vector3 right{l.Direction().z, 0, -l.Direction().x};
    EXPECT_GT(Vector3::Dot((l.start + l.end) * 0.5f - mid, right), 0.0f);
    // A car at the stop line, and one that has just joined the lane, stand clear of the zebra.
    const Vector3 front = l.end + l.Direction() * (carLength * 0.5f);
    // Lane ends are where a car's centre stands, so its body reaches 4.4 / 2 = 2.2 m beyond them.
    // An eastward lane from x = 10 to 90 puts the back at 7.8 and the front at 92.2.
    const Vector3 back = l.start - l.Direction() * (carLength * 0.5f);
    // Every zebra of the city is tried against each lane, not just those at its own two crossings.
    for (const Rect2& z : zebras) {
      EXPECT_FALSE(z.Contains(front.x, front.z)) << "a waiting car's front at " << front.x << ", " << front.z;
      EXPECT_FALSE(z.Contains(back.x, back.z)) << "a car's back at " << back.x << ", " << back.z;
    }
  }
}
