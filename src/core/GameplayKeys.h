// The driving screen's keys and pad buttons beside its on-screen buttons, as the player bound
// them (ControlBindings): the pause key pauses and continues (through the screen's own
// buttons, so they keep their rules), and so does unplugging the pad that was driving; the
// horn key sounds the bus's horn, the camera key switches the chase and cab views, the reset
// key puts the bus back on the lane; and it shows the reset hint while the bus is stuck.
#pragma once

#include <memory>

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class AudioClip;

class GameplayKeys : public Behaviour {
 public:
  std::shared_ptr<const AudioClip> HornClip;  // set by the scene: the bus's horn
  Handle<GameObject> ResetHint;                // "Press R to reset", shown while the bus is stuck

 protected:
  void Update() override;
};
