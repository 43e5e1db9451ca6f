// A mission in the real "Gameplay" scene, started as the mission map starts it, for tests that
// drive the bus the player drives.
#pragma once

#include "TestSupport.h"
#include "content/Scenes.h"
#include "game/MissionStatus.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "mission/AICharacterControl.h"
#include "mission/BusStopsParent.h"
#include "platform/Object.h"
#include "platform/SceneManager.h"
#include "platform/vehicle/VehicleController.h"

class MissionScene : public EngineTest {
 protected:
  // Mission `index` with its stops in place, then `settle` more frames.
  void StartMission(int index, int settle) {
    PreferenceStore::SetInt(PrefKeys::SelectedLevel, index);
    RegisterScenes(ContentOptions{});
    SceneManager::LoadScene(SceneNames::Gameplay);
    for (int i = 0; i < 600 && !BusStopsParent::instance; ++i) Frames(1);
    Frames(settle);
  }
  // The crowd goes home: a test's own walker is the only one.
  void SendCrowdHome() {
    for (AICharacterControl* ai : Object::FindObjectsOfType<AICharacterControl>()) Object::Destroy(ai->GetGameObject());
    Frames(1);
  }
  static VehicleController* Bus() { return MissionStatus::Current().bus.Get(); }
};
