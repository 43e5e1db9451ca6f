// The saved indices, made safe to use: every reader of "SelectedCar", "SelectedLevel" and
// "UnlockedMission" goes through these, so a value left by another build never reaches an array.
#pragma once

#include <string_view>

namespace SavedIndex {

// "SelectedCar" when it names one of `vehicleCount` buses; otherwise one error line from
// `reader` naming the key and its value, and bus 0, which every player owns. Nothing is
// written back. [vehicleCount >= 1]
int SelectedCar(int vehicleCount, std::string_view reader);

// "SelectedLevel" when it names a mission (0..MissionRules::Last); otherwise one error line
// and mission 0.
int SelectedLevel(std::string_view reader);

// "UnlockedMission" when it names a mission; otherwise one error line, and mission 0 for a
// value below 0, the last mission for one past it: progress past the map still means every
// mission is open.
int UnlockedMission(std::string_view reader);

}  // namespace SavedIndex
