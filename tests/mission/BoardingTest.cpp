// Boarding as the player sees it, in the real "Gameplay" scene: the bus held in the stop's zone
// opens its doors, the stop's camera shows the door and the passengers walking to it, the zone's
// fill sound stops once the zone is done, the doors close when the last passenger is in, the
// DOOR button opens and shuts them, and no fill sound plays on under the completion panel.
#include <gtest/gtest.h>

#include "MissionScene.h"
#include "content/Scenes.h"
#include "core/GamePlayController.h"
#include "core/gameplayUImanager.h"
#include "game/MissionStatus.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "mission/BusStopScript.h"
#include "mission/BusStopsParent.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Camera.h"
#include "platform/vehicle/HeldInput.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleDoors.h"

namespace {

class Boarding : public MissionScene {
 protected:
  void SetUp() override {
    StartMission(0, 10);
    ASSERT_NE(Bus(), nullptr);
    HoldInput(*Bus(), VehicleInput{});  // the test takes the wheel
  }
  VehicleDoors& Doors() { return *Bus()->GetComponent<VehicleDoors>(); }
  AudioSource& FillSound() { return *gameplayUImanager::instance->ParkingAudio.Get(); }
  bool Frozen() { return Bus()->GetComponent<Rigidbody>()->IsKinematic(); }
  // Puts the bus at rest in the middle of the zone it must drive to, along mission 0's
  // streets (they run north).
  void ParkInTarget() {
    const Vector3 at = MissionStatus::Current().target;
    Bus()->GetTransform().SetPosition(at + Vector3{0, 0.4f, 0});
    Bus()->GetTransform().SetRotation(Quaternion::Identity());
    Bus()->GetComponent<Rigidbody>()->SetVelocity({});
  }
  // True when the camera sees `p` on its screen with nothing solid in between.
  static bool Sees(const Camera& camera, Vector3 p) {
    const Vector3 s = camera.WorldToScreenPoint(p);
    const Vector2 screen = Camera::ScreenSize();
    if (!(s.z > 0 && s.x > 0 && s.x < screen.x && s.y > 0 && s.y < screen.y)) return false;
    // People do not hide one another here: only the bus, the buildings and the street's things.
    return !Physics::Linecast(camera.GetTransform().Position(), p,
                              Layers::kDefaultRaycastLayers & ~Layers::Mask(Layers::kPedestrian));
  }
};

TEST_F(Boarding, TheDoorsOpenInTheZoneTheCameraShowsThemAndTheFillSoundEndsWithTheZone) {
  const BusStopScript& stop = *BusStopsParent::instance->AllBusStops[0]->GetComponent<BusStopScript>();
  ParkInTarget();
  int frames = 0;
  bool heardFill = false;
  while (!Frozen() && frames++ < 60 * 8) {
    Frames(1);
    heardFill = heardFill || FillSound().IsPlaying();
    if (!Frozen()) {
      ASSERT_FALSE(Doors().IsOpen()) << "shut while the ring fills";
    }
  }
  ASSERT_TRUE(Frozen()) << "the zone takes the bus";
  EXPECT_TRUE(heardFill);
  Frames(60);
  EXPECT_FALSE(FillSound().IsPlaying()) << "the zone is done: its sound stops";
  EXPECT_EQ(Doors().Openness(), 1.0f) << "open within a second of stopping";

  const GameObject* cut = stop.CutSceneCamera.Get();
  ASSERT_NE(cut, nullptr);
  ASSERT_TRUE(cut->ActiveInHierarchy());
  const Camera& camera = *cut->GetComponent<Camera>();
  EXPECT_TRUE(Sees(camera, Doors().EntranceWorld() + Vector3{0, 1.2f, 0})) << "the front door, in sight";
  int seen = 0;
  for (const Handle<GameObject>& girl : stop.Girls) {
    if (girl && girl->ActiveSelf() && Sees(camera, girl->GetTransform().Position() + Vector3{0, 1.0f, 0})) ++seen;
  }
  EXPECT_GE(seen, 3) << "the passengers walking to it";

  for (int i = 0; i < 60 * 40 && MissionStatus::Current().boarded < 4; ++i) Frames(1);
  ASSERT_EQ(MissionStatus::Current().boarded, 4);
  Frames(60);
  EXPECT_FALSE(Frozen()) << "released";
  EXPECT_EQ(Doors().Openness(), 0.0f) << "shut once the last one is in";
  EXPECT_FALSE(FillSound().IsPlaying());

  // Still standing in the stop's door trigger: the DOOR button is up and works the doors.
  GameObject* button = gameplayUImanager::instance->DoorButton.Get();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->ActiveSelf()) << "shown while the bus stands at the door";
  ASSERT_TRUE(Button::PressNamed("DoorButton"));
  Frames(60);
  EXPECT_EQ(Doors().Openness(), 1.0f);
  ASSERT_TRUE(Button::PressNamed("DoorButton"));
  Frames(60);
  EXPECT_EQ(Doors().Openness(), 0.0f);

  // On to the finish: complete, and silent under the completion panel.
  ParkInTarget();
  for (int i = 0; i < 60 * 8 && MissionStatus::Current().phase != MissionStatus::Phase::Complete; ++i) Frames(1);
  ASSERT_EQ(MissionStatus::Current().phase, MissionStatus::Phase::Complete);
  Frames(120);
  EXPECT_FALSE(FillSound().IsPlaying()) << "no fill loop under the completion panel";
}

}  // namespace
