/*
 * Reads the stored index and falls back to vehicle 0 when it is out of range.
 */
#include "garage/SavedSelection.h"

#include <string>

#include "core/PrefKeys.h"
#include "platform/Debug.h"
#include "platform/PreferenceStore.h"

namespace SavedSelection {

int CheckedSelectedCar(int vehicleCount) {
  const int saved = PreferenceStore::GetInt(PrefKeys::SelectedCar, 0);
  // With 3 vehicles, 0 to 2 pass; -1 or 3 falls through.
  if (saved >= 0 && saved < vehicleCount) return saved;
  Debug::LogError("saved SelectedCar " + std::to_string(saved) + " is outside 0.." +
                  std::to_string(vehicleCount - 1) + "; using vehicle 0");
  return 0;
}

}  // namespace SavedSelection
