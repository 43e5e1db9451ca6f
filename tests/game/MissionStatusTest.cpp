// The running mission's status and its driver, in the real "Gameplay" scene the player sees:
// what the mission publishes of itself, and the player's keys at the wheel of the bus it made.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MissionScene.h"
#include "content/BusCatalog.h"
#include "content/Scenes.h"
#include "game/MissionStatus.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "mission/BusStopScript.h"
#include "mission/BusStopsParent.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/vehicle/HeldInput.h"
#include "platform/vehicle/PlayerDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace {

class MissionInPlay : public MissionScene {
 protected:
  // Fixes the second argument of StartMission at 2, so the tests here differ only in the mission
  // index they pass.
  void Start(int index) { StartMission(index, 2); }
};

TEST_F(MissionInPlay, TheMissionPublishesItsBusItsStopsAndWhereToDriveAndClearsWhenItsSceneGoes) {
  // Checked before Start, so the Driving phase seen below must come from this mission and not from
  // a status that was already set.
  EXPECT_EQ(MissionStatus::Current().phase, MissionStatus::Phase::None);
  Start(2);
  const MissionStatus& status = MissionStatus::Current();
  ASSERT_NE(BusStopsParent::instance.Get(), nullptr);
  EXPECT_EQ(status.mission, 2);
  EXPECT_EQ(status.phase, MissionStatus::Phase::Driving);
  const std::vector<VehicleController*> buses = Object::FindObjectsOfType<VehicleController>();
  // Exactly one bus must exist before buses[0] is read; with two, matching the first would not
  // prove which one the mission made.
  ASSERT_EQ(buses.size(), 1u);
  EXPECT_EQ(status.bus.Get(), buses[0]) << "the bus the mission made, not another";

  const BusStopsParent& stops = *BusStopsParent::instance.Get();
  ASSERT_FALSE(stops.AllBusStops.empty());
  EXPECT_EQ(status.stops, static_cast<int>(stops.AllBusStops.size()));
  EXPECT_EQ(status.stop, 0);
  // The expected total covers the whole mission, while waiting covers one stop: with three stops,
  // expected is three times kPassengers and waiting is kPassengers.
  EXPECT_EQ(status.expected, BusStopScript::kPassengers * status.stops);
  EXPECT_EQ(status.waiting, BusStopScript::kPassengers);
  EXPECT_EQ(status.boarded, 0);
  EXPECT_EQ(status.kills, 0);
  ASSERT_TRUE(status.hasTarget);
  const GameObject* zone = stops.AllBusStops[0]->GetComponent<BusStopScript>()->ParkingPoint.Get();
  ASSERT_NE(zone, nullptr);
  EXPECT_LT(Vector3::Distance(status.target, zone->GetTransform().Position()), 0.01f);

  SceneManager::LoadScene(SceneNames::MainMenu);
  // Steps one frame at a time until the menu is the active scene. The cap of 600 frames makes a
  // load that never finishes end in failed checks below instead of a hang. The stops reference
  // belongs to the old scene and must not be used from here on.
  for (int i = 0; i < 600 && SceneManager::ActiveSceneName() != SceneNames::MainMenu; ++i) Frames(1);
  EXPECT_EQ(MissionStatus::Current().phase, MissionStatus::Phase::None);
  EXPECT_EQ(MissionStatus::Current().mission, -1);
  EXPECT_EQ(MissionStatus::Current().bus.Get(), nullptr);
}

TEST_F(MissionInPlay, TheBusTheMissionMakesIsTheChosenOneInItsSavedPaint) {
  // The preferences have to be written before Start, because the bus is made and painted during
  // it.
  PreferenceStore::SetInt(PrefKeys::SelectedCar, 1);
  PreferenceStore::SetInt(PrefKeys::CarKey(1), 1);
  PreferenceStore::SetInt(PrefKeys::Default, 1);
  // Three different values expose swapped channels, and a float holds each of them exactly. Paint
  // multiplied in twice would show too: red would be 0.25 x 0.25 = 0.0625.
  PreferenceStore::SetFloat(PrefKeys::PaintKey(1, PrefKeys::RedMat), 0.25f);
  PreferenceStore::SetFloat(PrefKeys::PaintKey(1, PrefKeys::GreenMat), 0.5f);
  PreferenceStore::SetFloat(PrefKeys::PaintKey(1, PrefKeys::BlueMat), 0.75f);
  Start(0);
  VehicleController* bus = MissionStatus::Current().bus.Get();
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(bus->GetGameObject().Name(), BusCatalog::Buses().at(1).name);
  Transform* model = bus->GetTransform().Find("Model");
  ASSERT_NE(model, nullptr);
  const Material* body = model->GetGameObject().GetComponent<MeshRenderer>()->MaterialFor(0);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetColor(), Color(0.25f, 0.5f, 0.75f, 1)) << "painted once, with the saved paint";
}

TEST_F(MissionInPlay, TheArrowKeysDriveTheBusUntilAnotherDriverTakesTheWheel) {
  Start(0);
  VehicleController* bus = MissionStatus::Current().bus.Get();
  ASSERT_NE(bus, nullptr);
  // This shared pointer keeps the player's driver alive while HoldInput puts another in its place,
  // so the very same driver can be handed back later.
  const std::shared_ptr<VehicleDriver> player = bus->Driver();
  ASSERT_NE(dynamic_cast<PlayerDriver*>(player.get()), nullptr) << "the player drives the mission's bus";
  // Forces do not move a kinematic body, so the speed checks below would fail whatever the driver
  // did.
  ASSERT_FALSE(bus->GetComponent<Rigidbody>()->IsKinematic());

  InputFeed::Key(KeyCode::UpArrow, true);
  Seconds(3);
  EXPECT_GT(bus->ForwardSpeed(), 2.0f) << "three seconds of throttle";
  EXPECT_GT(bus->CurrentInput().throttle, 0.5f);

  // Another driver takes the seat: the key stays down, but only the new driver's brake
  // reaches the bus, and it stops.
  VehicleInput brake;
  // Only the brake is set, so a throttle above zero after the hand-over could come only from the
  // arrow key still held down.
  brake.brake = 1.0f;
  HoldInput(*bus, brake);
  Seconds(4);
  EXPECT_EQ(bus->CurrentInput().throttle, 0.0f);
  EXPECT_EQ(bus->CurrentInput().brake, 1.0f) << "what the other driver gives holds";
  EXPECT_LT(std::fabs(bus->ForwardSpeed()), 0.1f) << "braked to a stop with the throttle key still down";

  // The player back in the seat: the same key drives it again.
  bus->SetDriver(player);
  // The bus starts again from rest with two seconds of throttle instead of three, hence the lower
  // speed asked for.
  Seconds(2);
  EXPECT_GT(bus->ForwardSpeed(), 1.0f);
  InputFeed::Key(KeyCode::UpArrow, false);
}

}  // namespace
