// The free drive's way out of trouble: R and the pause menu's RESET BUS put the bus back on the
// nearest lane, and the menu closes.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "content/Scenes.h"
#include "freedrive/PlayerCarSpawner.h"
#include "game/ButtonNames.h"
#include "game/SceneNames.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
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
