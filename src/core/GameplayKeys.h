// The driving screen's keys and pad buttons beside its on-screen buttons: Esc or the pad's
// Start pauses and continues (through the screen's own buttons, so they keep their rules),
// H or the pad's north button sounds the bus's horn, R or the pad's back button puts the bus
// back on the lane; and it shows the reset hint while the bus is stuck.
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
