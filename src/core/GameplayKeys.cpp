#include "core/GameplayKeys.h"

#include "core/GamePlayController.h"
#include "core/gameplayUImanager.h"
#include "game/ButtonNames.h"
#include "game/MissionStatus.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/vehicle/VehicleRecovery.h"

void GameplayKeys::Update() {
  gameplayUImanager* ui = gameplayUImanager::instance.Get();
  if (!ui) return;
  GameObject* pause = ui->PausePanel.Get();
  const bool paused = pause && pause->ActiveSelf();
  if (Input::GetKeyDown(KeyCode::Escape) || Input::GetGamepadButtonDown(GamepadButton::Start)) {
    Button::PressNamed(paused ? ButtonNames::PauseContinue : ButtonNames::Pause);
  }
  GamePlayController* run = GamePlayController::instance.Get();
  GameObject* bus = run ? run->PlayerCar.Get() : nullptr;
  if (run && !paused && !ui->IsLeaving() &&
      (Input::GetKeyDown(KeyCode::R) || Input::GetGamepadButtonDown(GamepadButton::Back))) {
    run->ResetBus();
  }
  if (GameObject* hint = ResetHint.Get()) {
    const VehicleRecovery* recovery = bus ? bus->GetComponent<VehicleRecovery>() : nullptr;
    const bool show = recovery && recovery->Stuck() && !paused &&
                      MissionStatus::Current().phase == MissionStatus::Phase::Driving;
    if (hint->ActiveSelf() != show) hint->SetActive(show);
  }
  if (Input::GetKeyDown(KeyCode::H) || Input::GetGamepadButtonDown(GamepadButton::North)) {
    AudioSource* voice = bus ? bus->GetComponent<AudioSource>() : nullptr;
    if (voice && !ui->IsLeaving() && HornClip) voice->PlayOneShot(HornClip);
  }
}
