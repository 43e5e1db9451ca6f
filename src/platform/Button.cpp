#include "platform/Button.h"

bool Button::Press() {
  if (!interactable_ || !IsActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}
