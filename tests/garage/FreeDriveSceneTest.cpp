// The "FreeDrive" scene as the game builds it: the saved bus in its paint, the traffic switch,
// the city's lanes, the pause menu, and the checks of free_drive.json.
#include "content/FreeDriveScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "TestSupport.h"
#include "content/CityBuilder.h"
#include "content/ContentData.h"
#include "content/Scenes.h"
#include "game/PrefKeys.h"
#include "garage/PlayerCarSpawner.h"
#include "platform/Button.h"
#include "platform/SceneManager.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"

namespace {

using nlohmann::json;

// Registers the scenes in the constructor but loads nothing, so a test can write its preferences
// first and then call Load. Both tests that use it work in that order, because the scene they
// check depends on the stored traffic switch, bus and paint.
class FreeDrive : public EngineTest {
 protected:
  FreeDrive() { RegisterScenes(ContentOptions{}); }
  // A failed ASSERT returns from this helper only. The test that called it keeps running, so it
  // still needs its own null checks.
  void Load() {
    ASSERT_TRUE(SceneManager::LoadScene(SceneNames::FreeDrive));
    Frames(2);
  }
  // Returns the first object of that name, inactive ones included, since the active flag is not
  // looked at. An object marked for destruction is passed over even while it is still listed.
  GameObject* Find(const char* name) {
    for (const auto& o : engine().ActiveScene().Objects()) {
      if (o->Name() == name && !o->IsDestroying()) return o.get();
    }
    return nullptr;
  }
  // False when the object is missing, when it carries no Button, or when the button itself reports
  // that the press did nothing.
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
  // Only the green part is stored for bus 2. The colour expected below, (0, 0.7, 0, 1), therefore
  // has red and blue at 0.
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
    // Each mesh named "BusBody" overwrites the result, so the last one decides. If there is none,
    // the flag stays false and the test fails.
    if (r->GetMesh() && r->GetMesh()->name == "BusBody") painted = r->MaterialFor(0)->GetColor() == Color(0, 0.7f, 0, 1);
  }
  EXPECT_TRUE(painted) << "the bus drives in its saved paint";

  const TrafficManager* traffic = Traffic();
  ASSERT_NE(traffic, nullptr);
  EXPECT_TRUE(traffic->GetGameObject().ActiveSelf());
  EXPECT_EQ(static_cast<int>(traffic->Cars().size()), traffic->Settings.cars);
  // Twenty simulated seconds let the cars travel before their positions are judged, so the checks
  // cover driving and not just where the cars were first placed.
  Seconds(20);
  for (const TrafficManager::Car& c : traffic->Cars()) {
    EXPECT_TRUE(city.OnRoad(c.position.x, c.position.z)) << c.position.x << ", " << c.position.z;
    EXPECT_GT(Vector3::Distance(c.position, bus->GetTransform().Position()), 3.0f);
  }
  float moved = 0;
  // The speeds are summed, so some cars may stand still as long as the total is above zero.
  for (const TrafficManager::Car& c : traffic->Cars()) moved += c.speed;
  EXPECT_GT(moved, 0.0f) << "the traffic is moving";
}

TEST_F(FreeDrive, WithTrafficOffTheBusDrivesAloneAndThePauseMenuLeadsBack) {
  PreferenceStore::SetInt(PrefKeys::Traffic, 2);  // only exactly 1 is on
  Load();
  ASSERT_NE(Object::FindObjectOfType<VehicleController>(), nullptr);
  ASSERT_NE(Traffic(), nullptr);
  // The traffic object exists but is inactive and holds no cars, which is why Find must also
  // return inactive objects.
  EXPECT_FALSE(Traffic()->GetGameObject().ActiveSelf());
  EXPECT_TRUE(Traffic()->Cars().empty());

  ASSERT_TRUE(Press("PauseButton"));
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_TRUE(Find("PausePanel")->ActiveSelf());
  ASSERT_TRUE(Press("PauseContinue"));
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_FALSE(Find("PausePanel")->ActiveSelf());
  // Pauses a second time so that the way to the main menu starts from a stopped clock. The last
  // check then shows that leaving restores the time scale to 1.
  ASSERT_TRUE(Press("PauseButton"));
  ASSERT_TRUE(Press("PauseMainMenu"));
  // The menu may take some frames to appear. The loop stops as soon as it does and gives up after
  // 600 frames, leaving the verdict to the check below.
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
  // A grid has c * (r - 1) street pieces one way and r * (c - 1) the other, with two lanes on
  // each. For example, 3 by 3 gives 2 * (6 + 6) = 24 lanes and 9 crossings.
  EXPECT_EQ(n.lanes.size(), static_cast<size_t>(2 * (c * (r - 1) + r * (c - 1))));
  EXPECT_EQ(n.crossings.size(), static_cast<size_t>(c * r));
  for (const TrafficLane& l : n.lanes) {
    for (const Vector3& p : {l.start, l.end, (l.start + l.end) * 0.5f}) EXPECT_TRUE(city.OnRoad(p.x, p.z));
    // Right-hand traffic: the lane lies right of the street's middle.
    const Vector3 mid = (n.crossings[static_cast<size_t>(l.from)].center + n.crossings[static_cast<size_t>(l.to)].center) * 0.5f;
    // Turns the direction (x, z) into (z, -x): a lane heading along +z, (0, 0, 1), has its right
    // at (1, 0, 0). The dot product is positive on that side, and a lane on the middle line gives
    // 0 and fails.
    const Vector3 right{l.Direction().z, 0, -l.Direction().x};
    EXPECT_GT(Vector3::Dot((l.start + l.end) * 0.5f - mid, right), 0.0f);
  }
}

TEST(FreeDriveData, BadFilesAreRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    // Part of the message, not the whole of it: most rows look for the field alone, and the first
    // also looks for the file name.
    const char* error;
  };
  const Case cases[] = {
      {"a spawn off the grid", [](json& d) { d["spawn"]["from"] = json::array({9, 0}); },
       "free_drive.json: field 'spawn.from': names no crossing of the city"},
      {"a spawn between crossings that are not neighbours", [](json& d) { d["spawn"]["to"] = json::array({4, 4}); },
       "field 'spawn.to': must be a crossing next to 'from'"},
      {"a spawn on a crossing", [](json& d) { d["spawn"]["along"] = 1.0; }, "field 'spawn.along'"},
      {"too many cars", [](json& d) { d["traffic"]["cars"] = 500; }, "field 'traffic.cars': must be a whole number from 0 to 200"},
      {"no braking", [](json& d) { d["traffic"]["brakingMs2"] = 0; }, "field 'traffic.brakingMs2'"},
      {"no colours", [](json& d) { d["carColors"] = json::array(); }, "field 'carColors': must be a list of at least one"},
      {"a colour of three", [](json& d) { d["carColors"][1] = json::array({1, 0, 0}); }, "field 'carColors[1]'"},
      {"a misspelt field", [](json& d) { d["Traffic"] = 1; }, "field 'Traffic': is not a field of this file"},
  };
  const json shipped = json::parse(*ContentData::Read(FreeDriveScene::FileName));
  std::string error;
  // The unspoiled file must parse first. Otherwise a case could be refused for a reason that has
  // nothing to do with its edit.
  ASSERT_TRUE(FreeDriveScene::Parse(shipped.dump(), "free_drive.json", CityBuilder::City(), error)) << error;
  for (const Case& c : cases) {
    // Starts from a fresh copy, so each refusal comes from one edit and the edits do not add up.
    json doc = shipped;
    c.spoil(doc);
    EXPECT_FALSE(FreeDriveScene::Parse(doc.dump(), "free_drive.json", CityBuilder::City(), error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}
