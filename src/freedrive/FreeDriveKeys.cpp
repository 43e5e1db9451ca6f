/*
 * Polls the bound keys each frame and acts on the spawned bus, the camera and the pause buttons.
 * Both the reset key and the hint reach the bus through Recovery.
 */
#include "freedrive/FreeDriveKeys.h"

#include "freedrive/PlayerCarSpawner.h"
#include "game/ButtonNames.h"
#include "game/ControlBindings.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/input/Input.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleRecovery.h"

namespace {

// Looks the bus up afresh on each call, from the spawner to its car to the component; a gap at any
// step gives null, which callers must check.
VehicleRecovery* Recovery() {
  PlayerCarSpawner* spawner = PlayerCarSpawner::instance.Get();
  GameObject* bus = spawner ? spawner->SpawnedCar.Get() : nullptr;
  return bus ? bus->GetComponent<VehicleRecovery>() : nullptr;
}

}  // namespace

bool FreeDriveKeys::ResetBus() {
  VehicleRecovery* recovery = Recovery();
  // False covers both a missing recovery and a Reset that did not succeed. There is no mission
  // phase to ask here, unlike in the mission's own reset.
  return recovery && recovery->Reset("reset by the driver");
}

void FreeDriveKeys::Update() {
  const GameObject* panel = PausePanel.Get();
  const bool paused = panel && panel->ActiveSelf();
  if (ControlBindings::Pressed(DriveAction::Pause)) {
    // One key serves both ways: the panel's state at the start of the frame picks which button is
    // pressed.
    Button::PressNamed(paused ? ButtonNames::PauseContinue : ButtonNames::Pause);
  } else if (!paused && Input::GamepadLostInUse()) {
    Button::PressNamed(ButtonNames::Pause);
  }
  if (!paused && ControlBindings::Pressed(DriveAction::Reset)) ResetBus();
  if (!paused && ControlBindings::Pressed(DriveAction::Camera)) {
    if (ChaseCamera* camera = Object::FindObjectOfType<ChaseCamera>()) camera->ToggleView();
  }
  if (GameObject* hint = ResetHint.Get()) {
    const VehicleRecovery* recovery = Recovery();
    // The hint goes away under the pause menu, where the reset key is ignored too.
    const bool show = recovery && recovery->Stuck() && !paused;
    if (hint->ActiveSelf() != show) hint->SetActive(show);
  }
}
