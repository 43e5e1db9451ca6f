// A walking character that can get into a car and out again; camera followers ask it what to
// follow.
#pragma once

#include "platform/Component.h"
#include "platform/Handle.h"

class WalkingCharacter : public Component {
 public:
  bool IsInCar() const { return car_.Get() != nullptr; }
  GameObject* Car() const { return car_.Get(); }
  // Sits in `car`: the character rides along, hidden; nullptr gets out beside it.
  void SitIn(GameObject* car);

 private:
  Handle<GameObject> car_;
};
