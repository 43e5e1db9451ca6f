#include "freedrive/FreeDriveKeys.h"

#include "game/ButtonNames.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/input/Input.h"

void FreeDriveKeys::Update() {
  if (!Input::GetKeyDown(KeyCode::Escape) && !Input::GetGamepadButtonDown(GamepadButton::Start)) return;
  const GameObject* panel = PausePanel.Get();
  Button::PressNamed(panel && panel->ActiveSelf() ? ButtonNames::PauseContinue : ButtonNames::Pause);
}
