#include "core/GamePlayController.h"

#include "game/MissionRules.h"
#include "game/PrefKeys.h"
#include "core/gameplayUImanager.h"
#include "game/SavedIndex.h"
#include "platform/Debug.h"
#include "platform/PreferenceStore.h"
#include "platform/vehicle/VehicleController.h"

void GamePlayController::Start() {
  instance = this;
  isLevelFailed = false;
  KilledPassengers = 0;
  SelectedCar = 0;
  SelectedMission = 0;
  if (!Buses.empty()) {
    SelectedCar = SavedIndex::SelectedCar(static_cast<int>(Buses.size()), "gameplay");
    Object::Instantiate(Buses[static_cast<size_t>(SelectedCar)], instantiatePoint, Quaternion::Identity());
  } else {
    Debug::LogError("gameplay: the scene has no buses to drive");
  }
  if (!Missions.empty()) {
    SelectedMission = SavedIndex::SelectedLevel("gameplay");
    if (static_cast<size_t>(SelectedMission) >= Missions.size()) {
      Debug::LogError("gameplay: the scene has no mission " + std::to_string(SelectedMission) + "; playing mission 0");
      SelectedMission = 0;
    }
    Object::Instantiate(Missions[static_cast<size_t>(SelectedMission)], Vector3::Zero(), Quaternion::Identity());
  } else {
    Debug::LogError("gameplay: the scene has no missions");
  }
  // The bus is found again through its controller rather than remembered.
  if (VehicleController* vehicle = Object::FindObjectOfType<VehicleController>()) {
    PlayerCar = vehicle->GetGameObject();
  } else {
    Debug::LogError("gameplay: no VehicleController in the scene; the bus cannot be frozen or released");
  }
}

void GamePlayController::Update() {
  if (gameplayUImanager* ui = gameplayUImanager::instance.Get()) {
    if (Text* counter = ui->KilledPassenger.Get()) counter->text = std::to_string(KilledPassengers);
  }
  if (KilledPassengers >= MissionRules::FailKills && !isLevelFailed) {
    isLevelFailed = true;
    StartCoroutine(DelayLevelFailed());
  }
}

void GamePlayController::LevelFailed() { StartCoroutine(DelayLevelFailed()); }

TimedRoutine GamePlayController::DelayLevelFailed() {
  co_await WaitForSeconds{kFailDelaySeconds};
  if (gameplayUImanager* ui = gameplayUImanager::instance.Get()) {
    if (GameObject* panel = ui->FailedPanel.Get()) panel->SetActive(true);
  }
}

void GamePlayController::LevelComplete() {
  {
    // The unlock and the reward are saved together or not at all.
    PreferenceStore::Batch together;
    int unlocked = PreferenceStore::GetInt(PrefKeys::UnlockedMission, 0);
    if (SelectedMission != MissionRules::Last && unlocked == SelectedMission) {
      PrefKeys::AddToCounter(PrefKeys::UnlockedMission, 1);
    }
    PrefKeys::AddToCounter(PrefKeys::Earning, MissionRules::Reward);
  }
  if (gameplayUImanager* ui = gameplayUImanager::instance.Get()) {
    if (GameObject* panel = ui->CompletePanel.Get()) panel->SetActive(true);
  }
}
