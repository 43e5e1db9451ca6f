// The free drive's keys beside its on-screen buttons, as the player bound them
// (ControlBindings): the pause key pauses and continues, through the screen's own pause and
// continue buttons, so they keep their rules, and so does unplugging the pad that was
// driving; the camera key switches views; the reset key puts the bus back on the lane; and it
// shows the reset hint while the bus is stuck.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class FreeDriveKeys : public Behaviour {
 public:
  Handle<GameObject> PausePanel;  // the pause menu; shown while the game is paused
  Handle<GameObject> ResetHint;   // "Press R to reset"

  // Puts the spawned bus back on the nearest lane; false when there is none to put back.
  static bool ResetBus();

 protected:
  void Update() override;
};
