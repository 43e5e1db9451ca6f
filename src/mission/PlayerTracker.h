// Points a follow camera's target at the walking character, or at its car while it drives.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/characters/CameraTarget.h"
#include "platform/characters/WalkingCharacter.h"

class PlayerTracker : public Behaviour {
 public:
  Handle<CameraTarget> camTarget;
  Handle<WalkingCharacter> playerController;

 protected:
  void Update() override;
};
