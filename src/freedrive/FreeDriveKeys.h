// The free drive's keys beside its on-screen buttons: Esc or the pad's Start pauses and
// continues, through the screen's own pause and continue buttons, so they keep their rules.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class FreeDriveKeys : public Behaviour {
 public:
  Handle<GameObject> PausePanel;  // the pause menu; shown while the game is paused

 protected:
  void Update() override;
};
