// The driving screen's keys and pad buttons beside its on-screen buttons: Esc or the pad's
// Start pauses and continues (through the screen's own buttons, so they keep their rules),
// H or the pad's north button sounds the bus's horn.
#pragma once

#include <memory>

#include "platform/Behaviour.h"

class AudioClip;

class GameplayKeys : public Behaviour {
 public:
  std::shared_ptr<const AudioClip> HornClip;  // set by the scene: the bus's horn

 protected:
  void Update() override;
};
