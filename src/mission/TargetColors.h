// The colour the mission's target wears on the beacon and on the minimap: each stop its own,
// then the finish its own, so both show the same place in the same colour.
#pragma once

#include <vector>

#include "platform/Math.h"

struct MissionStatus;

struct TargetColors {
  std::vector<Color> stops{{1.0f, 0.8f, 0.1f, 1}};  // by stop index; stops past the list take the last
  Color finish{0.25f, 1.0f, 0.4f, 1};

  // Stop `stop`'s colour; the finish's for a stop below 0 and when there are no stop colours.
  Color ForStop(int stop) const;
  // The stop the status drives to next, or -1 once every stop is served (the finish).
  static int TargetStop(const MissionStatus& status);
  Color ForTarget(const MissionStatus& status) const { return ForStop(TargetStop(status)); }
};
