/*
 * Turns mission progress into a stop index and that index into a colour, with -1 standing for the
 * finish.
 */
#include "mission/TargetColors.h"

#include <algorithm>

#include "game/MissionStatus.h"

Color TargetColors::ForStop(int stop) const {
  if (stop < 0 || stops.empty()) return finish;
  // With three colours, stop 5 takes entry min(5, 2) = 2.
  return stops[static_cast<size_t>(std::min<int>(stop, static_cast<int>(stops.size()) - 1))];
}

int TargetColors::TargetStop(const MissionStatus& status) { return status.stop < status.stops ? status.stop : -1; }
