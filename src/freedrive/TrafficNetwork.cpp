/*
 * Checks a street network and stops at the first fault, describing it in `error`, which is left
 * untouched on success. Lanes are checked against the crossings they name, then each crossing's
 * list against the lanes.
 */
#include "freedrive/TrafficNetwork.h"

#include <string>

bool TrafficNetwork::IsValid(std::string& error) const {
  const int crossingCount = static_cast<int>(crossings.size());
  if (crossings.empty() || lanes.empty()) {
    error = "the traffic network has no crossings or no lanes";
    return false;
  }
  // Written as a negation so that NaN, which fails every comparison, is refused along with zero
  // and negatives.
  if (!(laneWidth > 0)) {
    error = "the traffic network's lane width must be above 0";
    return false;
  }
  for (size_t i = 0; i < lanes.size(); ++i) {
    const TrafficLane& l = lanes[i];
    if (l.from < 0 || l.from >= crossingCount || l.to < 0 || l.to >= crossingCount) {
      error = "lane " + std::to_string(i) + " joins a crossing that does not exist";
      return false;
    }
    if (l.Length() < 0.5f) {
      error = "lane " + std::to_string(i) + " is shorter than half a metre";
      return false;
    }
  }
  for (size_t c = 0; c < crossings.size(); ++c) {
    if (crossings[c].lanesOut.empty()) {
      error = "crossing " + std::to_string(c) + " has no lane out";
      return false;
    }
    if (!(crossings[c].halfSize > 0)) {
      error = "crossing " + std::to_string(c) + " has no size";
      return false;
    }
    for (int lane : crossings[c].lanesOut) {
      // The range is tested before the index is used: with 4 lanes, entry 4 is refused without
      // reading lanes[4].
      if (lane < 0 || lane >= static_cast<int>(lanes.size()) || lanes[static_cast<size_t>(lane)].from != static_cast<int>(c)) {
        error = "crossing " + std::to_string(c) + " lists lane " + std::to_string(lane) + ", which does not leave it";
        return false;
      }
    }
  }
  return true;
}
