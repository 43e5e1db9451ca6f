#include "platform/characters/WalkingCharacter.h"

#include "platform/GameObject.h"

void WalkingCharacter::SitIn(GameObject* car) {
  GameObject* old = car_.Get();
  car_ = car;
  Transform& t = GetTransform();
  if (car) {
    t.SetParent(&car->GetTransform(), false);
    t.SetLocalPosition({0, 1.2f, 0});
  } else if (old) {
    t.SetParent(nullptr);
    t.SetPosition(old->GetTransform().Position() + old->GetTransform().Right() * -2.0f);
  }
}
