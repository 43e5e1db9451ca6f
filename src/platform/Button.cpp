/*
 * Runs a button's listeners on a press, made directly or by object name.
 */
#include "platform/Button.h"

#include "platform/GameObject.h"

bool Button::Press() {
  if (!interactable_ || !IsActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}

bool Button::PressNamed(std::string_view name) {
  GameObject* o = GameObject::Find(name);
  Button* b = o ? o->GetComponent<Button>() : nullptr;
  // A missing object, a missing Button and a refused press all give false.
  return b && b->Press();
}
