/*
 * Turns each frame's presses into calls on the mission's screen, its controller, the bus and the
 * camera. Without a screen it does nothing at all.
 */
#include "core/GameplayKeys.h"

#include "core/GamePlayController.h"
#include "core/gameplayUImanager.h"
#include "game/ButtonNames.h"
#include "game/ControlBindings.h"
#include "game/MissionStatus.h"
#include "platform/Button.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleRecovery.h"

void GameplayKeys::Update() {
  gameplayUImanager* ui = gameplayUImanager::instance.Get();
  if (!ui) return;
  GameObject* pause = ui->PausePanel.Get();
  // Read once, before any press is handled, so every later test in this frame uses the state from
  // before a pause or continue.
  const bool paused = pause && pause->ActiveSelf();
  if (ControlBindings::Pressed(DriveAction::Pause)) {
    Button::PressNamed(paused ? ButtonNames::PauseContinue : ButtonNames::Pause);
  } else if (!paused && Input::GamepadLostInUse()) {
    // Being the else branch, this cannot press the pause button a second time in a frame where the
    // pause key was pressed.
    Debug::Log("input: the pad that was driving went away; the mission pauses");
    Button::PressNamed(ButtonNames::Pause);
  }
  GamePlayController* run = GamePlayController::instance.Get();
  GameObject* bus = run ? run->PlayerCar.Get() : nullptr;
  if (run && !paused && !ui->IsLeaving() &&
      ControlBindings::Pressed(DriveAction::Reset)) {
    run->ResetBus();
  }
  if (GameObject* hint = ResetHint.Get()) {
    const VehicleRecovery* recovery = bus ? bus->GetComponent<VehicleRecovery>() : nullptr;
    // Narrower than ResetBus, which also accepts a failed run: the hint shows only while driving.
    const bool show = recovery && recovery->Stuck() && !paused &&
                      MissionStatus::Current().phase == MissionStatus::Phase::Driving;
    // The object is switched only when its state really changes, not every frame.
    if (hint->ActiveSelf() != show) hint->SetActive(show);
  }
  if (ControlBindings::Pressed(DriveAction::Horn)) {
    AudioSource* voice = bus ? bus->GetComponent<AudioSource>() : nullptr;
    if (voice && !ui->IsLeaving() && HornClip) voice->PlayOneShot(HornClip);
  }
  if (!paused && ControlBindings::Pressed(DriveAction::Camera)) {
    if (ChaseCamera* camera = Object::FindObjectOfType<ChaseCamera>()) camera->ToggleView();
  }
}
