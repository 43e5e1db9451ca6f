// The streets as traffic sees them: crossings (intersections) joined by one-way lanes. A lane
// runs straight from where it leaves its start crossing to its stop line before the next one;
// what lies between a stop line and the next lane's start is the crossing, driven on a curve.
// The scene builds it from its city; the traffic drives nowhere else.
#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"

struct TrafficCrossing {
  Vector3 center;        // metres, on the road surface
  float halfSize = 8.0f;  // half the side of the square a car holds while crossing, metres [> 0]
  std::vector<int> lanesOut;  // lanes leaving this crossing
};

struct TrafficLane {
  int from = 0;  // the crossing it leaves
  int to = 0;    // the crossing it leads to
  Vector3 start;  // lane centre where it leaves `from`, metres
  Vector3 end;    // lane centre at the stop line before `to`, metres

  Vector3 Direction() const { return (end - start).Normalized(); }
  float Length() const { return Vector3::Distance(start, end); }
};

struct TrafficNetwork {
  std::vector<TrafficCrossing> crossings;
  std::vector<TrafficLane> lanes;
  float laneWidth = 6.0f;  // metres [> 0]

  // Lanes refer to crossings that exist, every crossing has a lane out and every lane has a
  // length: what the traffic needs to never leave the road. False with `error` saying what.
  bool IsValid(std::string& error) const;
};
