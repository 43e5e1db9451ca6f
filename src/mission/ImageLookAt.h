// A marker that always faces the way the player's bus faces.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class ImageLookAt : public Behaviour {
 public:
  static inline Handle<ImageLookAt> instance;
  Handle<GameObject> player;  // the object tagged "PlayerCar"

 protected:
  void Start() override;
  void Update() override;
};
