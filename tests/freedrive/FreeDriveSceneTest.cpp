// The "FreeDrive" scene as the game builds it: the saved bus in its paint, the traffic switch,
// the city's lanes and the pause menu.
#include "content/FreeDriveScene.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "content/CityBuilder.h"
#include "content/Scenes.h"
#include "freedrive/PlayerCarSpawner.h"
#include "freedrive/TrafficManager.h"
#include "game/PrefKeys.h"
#include "platform/Button.h"
#include "platform/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"

namespace {

class FreeDrive : public EngineTest {
 protected:
  FreeDrive() { RegisterScenes(ContentOptions{}); }
  void Load() {
    ASSERT_TRUE(SceneManager::LoadScene(SceneNames::FreeDrive));
    Frames(2);
  }
  GameObject* Find(const char* name) {
    for (const auto& o : engine().ActiveScene().Objects()) {
      if (o->Name() == name && !o->IsDestroying()) return o.get();
    }
    return nullptr;
  }
  bool Press(const char* name) {
    GameObject* o = Find(name);
    return o && o->GetComponent<Button>() && o->GetComponent<Button>()->Press();
  }
  const TrafficManager* Traffic() {
    GameObject* o = Find("Traffic");
    return o ? o->GetComponent<TrafficManager>() : nullptr;
  }
};

}  // namespace

TEST_F(FreeDrive, WithTrafficOnTheCarsDriveTheStreetsAroundTheSavedBus) {
  PreferenceStore::SetInt(PrefKeys::Traffic, 1);
  PreferenceStore::SetInt(PrefKeys::SelectedCar, 2);
  PreferenceStore::SetInt(PrefKeys::Default, 1);  // painted in the garage before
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
    if (r->GetMesh() && r->GetMesh()->name == "BusBody") painted = r->MaterialFor(0)->GetColor() == Color(0, 0.7f, 0, 1);
  }
  EXPECT_TRUE(painted) << "the bus drives in its saved paint";

  const TrafficManager* traffic = Traffic();
  ASSERT_NE(traffic, nullptr);
  EXPECT_TRUE(traffic->GetGameObject().ActiveSelf());
  EXPECT_EQ(static_cast<int>(traffic->Cars().size()), traffic->Settings.cars);
  Seconds(20);
  for (const TrafficManager::Car& c : traffic->Cars()) {
    EXPECT_TRUE(city.OnRoad(c.position.x, c.position.z)) << c.position.x << ", " << c.position.z;
    EXPECT_GT(Vector3::Distance(c.position, bus->GetTransform().Position()), 3.0f);
  }
  float moved = 0;
  for (const TrafficManager::Car& c : traffic->Cars()) moved += c.speed;
  EXPECT_GT(moved, 0.0f) << "the traffic is moving";
}

TEST_F(FreeDrive, WithTrafficOffTheBusDrivesAloneAndThePauseMenuLeadsBack) {
  PreferenceStore::SetInt(PrefKeys::Traffic, 2);  // only exactly 1 is on
  Load();
  ASSERT_NE(Object::FindObjectOfType<VehicleController>(), nullptr);
  ASSERT_NE(Traffic(), nullptr);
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
    InputFeed::Key(KeyCode::Escape, true);
    Frames(1);
    InputFeed::Key(KeyCode::Escape, false);
    Frames(1);
    EXPECT_EQ(Time::TimeScale(), paused ? 0.0f : 1.0f);
    EXPECT_EQ(Find("PausePanel")->ActiveSelf(), paused);
  }
  ASSERT_TRUE(Press("PauseButton"));
  ASSERT_TRUE(Press("PauseMainMenu"));
  for (int i = 0; i < 600 && SceneManager::ActiveSceneName() != "MainMenu"; ++i) Frames(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
  EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST(FreeDriveLanes, EveryStreetHasALaneEachWayOnTheRoad) {
  const CityLayout& city = CityBuilder::City();
  const TrafficNetwork n = FreeDriveScene::Network(city);
  std::string error;
  ASSERT_TRUE(n.IsValid(error)) << error;
  const int c = city.Settings().columns, r = city.Settings().rows;
  EXPECT_EQ(n.lanes.size(), static_cast<size_t>(2 * (c * (r - 1) + r * (c - 1))));
  EXPECT_EQ(n.crossings.size(), static_cast<size_t>(c * r));
  for (const TrafficLane& l : n.lanes) {
    for (const Vector3& p : {l.start, l.end, (l.start + l.end) * 0.5f}) EXPECT_TRUE(city.OnRoad(p.x, p.z));
    // Right-hand traffic: the lane lies right of the street's middle.
    const Vector3 mid = (n.crossings[static_cast<size_t>(l.from)].center + n.crossings[static_cast<size_t>(l.to)].center) * 0.5f;
    const Vector3 right{l.Direction().z, 0, -l.Direction().x};
    EXPECT_GT(Vector3::Dot((l.start + l.end) * 0.5f - mid, right), 0.0f);
  }
}
