/*
 * Reads saved indices and hands back only values inside their range. The three public readers
 * differ just in key, upper bound and fallbacks; one shared check does the reading, the comparison
 * and the logging. The store is never corrected, so a bad value is logged again at each read.
 */
#include "game/SavedIndex.h"

#include <string>

#include "game/MissionRules.h"
#include "game/PrefKeys.h"
#include "platform/Debug.h"
#include "platform/PreferenceStore.h"

namespace {

// The saved value of `key` when it lies in [0, last]; else one error line and the fallback.
int Checked(std::string_view key, int last, int fallbackLow, int fallbackHigh, std::string_view what,
            std::string_view reader) {
  // A missing key reads as 0, which passes as a valid index without an error line.
  const int saved = PreferenceStore::GetInt(key, 0);
  if (saved >= 0 && saved <= last) return saved;
  const int fallback = saved < 0 ? fallbackLow : fallbackHigh;
  Debug::LogError(std::string(reader) + ": saved " + std::string(key) + " " + std::to_string(saved) +
                  " is outside 0.." + std::to_string(last) + "; using " + std::string(what) + " " +
                  std::to_string(fallback));
  return fallback;
}

}  // namespace

namespace SavedIndex {

int SelectedCar(int vehicleCount, std::string_view reader) {
  // The bound is the last index, not the count: with 5 buses, 4 passes and 5 falls back to 0.
  return Checked(PrefKeys::SelectedCar, vehicleCount - 1, 0, 0, "vehicle", reader);
}

int SelectedLevel(std::string_view reader) {
  return Checked(PrefKeys::SelectedLevel, MissionRules::Last, 0, 0, "mission", reader);
}

int UnlockedMission(std::string_view reader) {
  return Checked(PrefKeys::UnlockedMission, MissionRules::Last, 0, MissionRules::Last, "mission", reader);
}

}  // namespace SavedIndex
