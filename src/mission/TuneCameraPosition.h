// Swaps the main camera for a tuning camera and back (buttons of a debug panel).
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class TuneCameraPosition : public Behaviour {
 public:
  Handle<GameObject> TuneCam;
  Handle<GameObject> MainCam;

  void TuneCamStart();
  void TuneCamComplete();
};
