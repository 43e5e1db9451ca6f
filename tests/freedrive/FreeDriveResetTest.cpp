// The free drive's way out of trouble: R and the pause menu's RESET BUS put the bus back on the
// nearest lane, and the menu closes; and its keys as the player bound them.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "content/Scenes.h"
#include "freedrive/PlayerCarSpawner.h"
#include "game/ButtonNames.h"
#include "game/ControlBindings.h"
#include "game/SceneNames.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleRecovery.h"

namespace {

class FreeDriveReset : public EngineTest {
 protected:
  void Tap(KeyCode key) {
    InputFeed::Key(key, true);
    Frames(1);
    InputFeed::Key(key, false);
    Frames(1);
  }
};

TEST_F(FreeDriveReset, RAndThePauseMenuPutTheBusBackOnTheLane) {
  RegisterScenes(ContentOptions{});
  ASSERT_TRUE(SceneManager::LoadScene(SceneNames::FreeDrive));
  Frames(30);
  PlayerCarSpawner* spawner = PlayerCarSpawner::instance.Get();
  ASSERT_NE(spawner, nullptr);
  GameObject* bus = spawner->SpawnedCar.Get();
  ASSERT_NE(bus, nullptr);
  VehicleRecovery* recovery = bus->GetComponent<VehicleRecovery>();
  ASSERT_NE(recovery, nullptr);
  for (bool fromMenu : {false, true}) {
    // Nose down on a sidewalk (street (1, 1)-(2, 1) runs along x at z = 77).
    bus->GetTransform().SetPosition({115, 1, 86});
    bus->GetTransform().SetRotation(Quaternion::Euler(70, 30, 0));
    Frames(2);
    const int before = recovery->Resets();
    if (fromMenu) {
      Tap(KeyCode::Escape);
      ASSERT_EQ(Time::TimeScale(), 0.0f);
      ASSERT_TRUE(Button::PressNamed(ButtonNames::PauseResetBus));
      EXPECT_EQ(Time::TimeScale(), 1.0f) << "the menu closes";
    } else {
      Tap(KeyCode::R);
    }
    EXPECT_EQ(recovery->Resets(), before + 1);
    Frames(90);
    const Vector3 p = bus->GetTransform().Position();
    // With nowhere to go, the lane that runs the way the bus faced (east: the south lane).
    EXPECT_NEAR(p.z, 77 - 3.25f, 0.4f) << "the middle of a lane of the street beside the sidewalk";
    EXPECT_GT(bus->GetTransform().Forward().x, 0.98f) << "along the street, the way the bus faced";
    EXPECT_LT(bus->GetComponent<Rigidbody>()->Velocity().Magnitude(), 0.3f);
  }
}

}  // namespace

namespace {

// The free drive follows the player's bindings too: a rebound reset and camera key, and the
// pause when the pad that drove is unplugged.
TEST_F(FreeDriveReset, TheFreeDriveFollowsThePlayersBindingsAndPausesWhenTheDrivingPadGoes) {
  RegisterScenes(ContentOptions{});
  ASSERT_TRUE(SceneManager::LoadScene(SceneNames::FreeDrive));
  Frames(30);
  ControlBindings::Apply();
  GameObject* bus = PlayerCarSpawner::instance->SpawnedCar.Get();
  ASSERT_NE(bus, nullptr);
  ChaseCamera* camera = Object::FindObjectOfType<ChaseCamera>();
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(ControlBindings::BindKey(DriveAction::Reset, KeyCode::G).kind, ControlBindings::Result::Kind::Done);
  ASSERT_EQ(ControlBindings::BindKey(DriveAction::Camera, KeyCode::V).kind, ControlBindings::Result::Kind::Done);
  const int before = bus->GetComponent<VehicleRecovery>()->Resets();
  Tap(KeyCode::R);
  EXPECT_EQ(bus->GetComponent<VehicleRecovery>()->Resets(), before) << "R is no longer the reset";
  Tap(KeyCode::G);
  EXPECT_EQ(bus->GetComponent<VehicleRecovery>()->Resets(), before + 1);
  const ChaseCamera::View view = camera->view;
  Tap(KeyCode::V);
  EXPECT_NE(camera->view, view);

  InputFeed::PadConnected(true);
  InputFeed::PadAxis(GamepadAxis::LeftX, 1.0f);
  Frames(10);
  InputFeed::PadAxis(GamepadAxis::LeftX, 0.0f);
  ASSERT_EQ(Time::TimeScale(), 1.0f);
  InputFeed::PadConnected(false);
  Frames(2);
  EXPECT_EQ(Time::TimeScale(), 0.0f) << "the pause menu opened";
}

}  // namespace
