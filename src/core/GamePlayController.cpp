#include "core/GamePlayController.h"

#include "core/PrefKeys.h"
#include "core/gameplayUImanager.h"
#include "platform/Debug.h"
#include "platform/PreferenceStore.h"
#include "platform/vehicle/VehicleController.h"

namespace {
// A saved index must name an entry of its list; an older or newer save may not.
int CheckedIndex(int saved, size_t count, const char* key) {
  if (saved >= 0 && static_cast<size_t>(saved) < count) return saved;
  Debug::LogError(std::string("gameplay: saved ") + key + " " + std::to_string(saved) + " is outside 0.." +
                  std::to_string(static_cast<int>(count) - 1) + "; using 0");
  return 0;
}
}  // namespace

void GamePlayController::Start() {
  instance = this;
  isLevelFailed = false;
  KilledPassengers = 0;
  SelectedCar = PreferenceStore::GetInt(PrefKeys::SelectedCar, 0);
  SelectedMission = PreferenceStore::GetInt(PrefKeys::SelectedLevel, 0);
  if (!Buses.empty()) {
    SelectedCar = CheckedIndex(SelectedCar, Buses.size(), "SelectedCar");
    Object::Instantiate(Buses[static_cast<size_t>(SelectedCar)], instantiatePoint, Quaternion::Identity());
  } else {
    Debug::LogError("gameplay: the scene has no buses to drive");
  }
  if (!Missions.empty()) {
    SelectedMission = CheckedIndex(SelectedMission, Missions.size(), "SelectedLevel");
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
  if (KilledPassengers >= kFailKills && !isLevelFailed) {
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
    if (SelectedMission != kLastMission && unlocked == SelectedMission) {
      PrefKeys::AddToCounter(PrefKeys::UnlockedMission, 1);
    }
    PrefKeys::AddToCounter(PrefKeys::Earning, kReward);
  }
  if (gameplayUImanager* ui = gameplayUImanager::instance.Get()) {
    if (GameObject* panel = ui->CompletePanel.Get()) panel->SetActive(true);
  }
}
