/*
 * Keeps the one shared input mode and tells listeners when it really changes.
 */
#include "platform/vehicle/VehicleInputMode.h"

#include <string>

#include "platform/Debug.h"

namespace {
int gMode = VehicleInputMode::kTouchButtons;
}

void VehicleInputMode::Set(int mode) {
  if (mode < 0 || mode >= kCount) {
    Debug::LogError("vehicle: input mode " + std::to_string(mode) + " is not one of 0..3; keeping mode " +
                    std::to_string(gMode));
    return;
  }
  if (mode == gMode) return;
  // Stored before the signal is raised, so a listener that calls Get sees the new mode.
  gMode = mode;
  Changed().Invoke(mode);
}

int VehicleInputMode::Get() { return gMode; }

Signal<int>& VehicleInputMode::Changed() {
  static Signal<int> signal;
  return signal;
}
