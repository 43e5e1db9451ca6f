/*
 * Sets up one mission run and carries it to failure or completion. Start creates the saved bus and
 * mission and publishes them in the shared MissionStatus, which Update then refreshes each frame
 * with kills, phase and driving time. Failure sets the phase at once and shows its panel after a
 * delay, while completion saves progress first and then shows its panel.
 */
#include "core/GamePlayController.h"

#include "core/gameplayUImanager.h"
#include "game/MissionRules.h"
#include "game/MissionStatus.h"
#include "game/PrefKeys.h"
#include "game/SavedIndex.h"
#include "game/SavedPaint.h"
#include "platform/Debug.h"
#include "platform/PreferenceStore.h"
#include "platform/Time.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRecovery.h"

void GamePlayController::Start() {
  instance = this;
  isLevelFailed = false;
  KilledPassengers = 0;
  SelectedCar = 0;
  SelectedMission = 0;
  // Cleared before anything is published, so nothing from an earlier run shows through.
  MissionStatus::Clear();
  MissionStatus& status = MissionStatus::Edit();
  if (!Buses.empty()) {
    SelectedCar = SavedIndex::SelectedCar(static_cast<int>(Buses.size()), "gameplay");
    // The bus is kept as it was made, and published to whoever drives or follows it.
    GameObject& bus = Object::Instantiate(Buses[static_cast<size_t>(SelectedCar)], instantiatePoint,
                                          Quaternion::Identity());
    // What the player painted in the garage is what drives (the free drive's spawner paints its own).
    SavedPaint::ApplyToBus(bus, SelectedCar);
    // A bus without a controller stays in the scene but is not published: PlayerCar remains empty,
    // the camera gets no target and ResetBus returns false.
    if (VehicleController* vehicle = bus.GetComponent<VehicleController>()) {
      PlayerCar = bus;
      status.bus = vehicle;
      if (ChaseCamera* chase = Chase.Get()) chase->Target = bus;
    } else {
      Debug::LogError("gameplay: bus " + std::to_string(SelectedCar) +
                      " has no VehicleController; the bus cannot be frozen or released");
    }
  } else {
    Debug::LogError("gameplay: the scene has no buses to drive");
  }
  if (!Missions.empty()) {
    SelectedMission = SavedIndex::SelectedLevel("gameplay");
    // The cast turns a negative index into a huge one, so this single test catches both ends: with
    // 15 missions, 14 is played, while 15 or -1 falls back to 0.
    if (static_cast<size_t>(SelectedMission) >= Missions.size()) {
      Debug::LogError("gameplay: the scene has no mission " + std::to_string(SelectedMission) + "; playing mission 0");
      SelectedMission = 0;
    }
    Object::Instantiate(Missions[static_cast<size_t>(SelectedMission)], Vector3::Zero(), Quaternion::Identity());
    status.mission = SelectedMission;
    status.phase = MissionStatus::Phase::Driving;
  } else {
    Debug::LogError("gameplay: the scene has no missions");
  }
}

void GamePlayController::OnDestroy() {
  // The scene goes: no mission runs any more.
  MissionStatus::Clear();
}

void GamePlayController::Update() {
  if (gameplayUImanager* ui = gameplayUImanager::instance.Get()) {
    if (Text* counter = ui->KilledPassenger.Get()) counter->text = std::to_string(KilledPassengers);
  }
  // The count stays at the limit on later frames; the flag lets the delayed panel start only once
  // from here.
  if (KilledPassengers >= MissionRules::FailKills && !isLevelFailed) {
    isLevelFailed = true;
    StartCoroutine(DelayLevelFailed());
  }
  MissionStatus& status = MissionStatus::Edit();
  status.kills = KilledPassengers;
  // Set before the running check below, so that check already sees the failure in the same frame.
  if (isLevelFailed) status.phase = MissionStatus::Phase::Failed;
  if (status.IsRunning()) {
    status.seconds += Time::DeltaTime();
  }
  // A reset faces the bus the way to where it is going.
  if (GameObject* bus = PlayerCar.Get()) {
    if (VehicleRecovery* recovery = bus->GetComponent<VehicleRecovery>()) {
      // Without a target the direction is emptied, so a reset does not use the previous one.
      recovery->Towards = status.hasTarget ? std::optional<Vector3>(status.target) : std::nullopt;
    }
  }
}

bool GamePlayController::ResetBus() {
  GameObject* bus = PlayerCar.Get();
  VehicleRecovery* recovery = bus ? bus->GetComponent<VehicleRecovery>() : nullptr;
  const MissionStatus::Phase phase = MissionStatus::Current().phase;
  // A failed run may still reset its bus; other phases, such as Complete, refuse.
  if (!recovery || (phase != MissionStatus::Phase::Driving && phase != MissionStatus::Phase::Failed)) return false;
  return recovery->Reset("reset by the driver");
}

void GamePlayController::LevelFailed() {
  MissionStatus::Edit().phase = MissionStatus::Phase::Failed;
  StartCoroutine(DelayLevelFailed());
}

TimedRoutine GamePlayController::DelayLevelFailed() {
  co_await WaitForSeconds{kFailDelaySeconds};
  // The screen is looked up after the wait, since it may have gone in the meantime.
  if (gameplayUImanager* ui = gameplayUImanager::instance.Get()) {
    if (GameObject* panel = ui->FailedPanel.Get()) panel->SetActive(true);
  }
}

void GamePlayController::LevelComplete() {
  {
    // The unlock and the reward are saved together or not at all.
    PreferenceStore::Batch together;
    int unlocked = PreferenceStore::GetInt(PrefKeys::UnlockedMission, 0);
    // Only finishing the newest unlocked mission opens another: with 3 stored, finishing 3 stores
    // 4, while replaying 1 leaves 3.
    if (SelectedMission != MissionRules::Last && unlocked == SelectedMission) {
      PrefKeys::AddToCounter(PrefKeys::UnlockedMission, 1);
    }
    // Outside the condition above, so replays and the last mission pay too.
    PrefKeys::AddToCounter(PrefKeys::Earning, MissionRules::Reward);
  }
  MissionStatus::Edit().phase = MissionStatus::Phase::Complete;
  if (gameplayUImanager* ui = gameplayUImanager::instance.Get()) {
    if (GameObject* panel = ui->CompletePanel.Get()) panel->SetActive(true);
  }
}
