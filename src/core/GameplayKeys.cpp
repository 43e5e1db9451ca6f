#include "core/GameplayKeys.h"

#include "core/GamePlayController.h"
#include "core/gameplayUImanager.h"
#include "game/ButtonNames.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"

void GameplayKeys::Update() {
  gameplayUImanager* ui = gameplayUImanager::instance.Get();
  if (!ui) return;
  if (Input::GetKeyDown(KeyCode::Escape) || Input::GetGamepadButtonDown(GamepadButton::Start)) {
    GameObject* pause = ui->PausePanel.Get();
    Button::PressNamed(pause && pause->ActiveSelf() ? ButtonNames::PauseContinue : ButtonNames::Pause);
  }
  if (Input::GetKeyDown(KeyCode::H) || Input::GetGamepadButtonDown(GamepadButton::North)) {
    GamePlayController* run = GamePlayController::instance.Get();
    GameObject* bus = run ? run->PlayerCar.Get() : nullptr;
    AudioSource* voice = bus ? bus->GetComponent<AudioSource>() : nullptr;
    if (voice && !ui->IsLeaving() && HornClip) voice->PlayOneShot(HornClip);
  }
}
