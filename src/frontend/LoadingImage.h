// A row of dots on a loading screen, shown one after another every half second.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class LoadingImage : public Behaviour {
 public:
  std::vector<Handle<GameObject>> Dots;  // in display order; any count

 protected:
  void Start() override;

 private:
  void HideAll();
  TimedRoutine StartDots();
};
