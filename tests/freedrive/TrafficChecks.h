// What the traffic tests check of a car beside the bus.
#pragma once

#include <algorithm>

#include "freedrive/TrafficManager.h"
#include "platform/Math.h"
#include "platform/Transform.h"

inline Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

// A car's body reaches into the bus's footprint, or closer to it than nothing could be: its
// centre lies nearer the bus's centre line than half the bus's width and half a car's length.
inline bool Touches(const TrafficManager& traffic, const TrafficManager::Car& car, const Transform& bus) {
  const Vector3 f = Flat(bus.Forward()).Normalized();
  const Vector3 centre = Flat(bus.Position());
  const float along =
      std::clamp(Vector3::Dot(Flat(car.position) - centre, f), -traffic.PlayerHalfLengthM, traffic.PlayerHalfLengthM);
  return Vector3::Distance(Flat(car.position), centre + f * along) <
         traffic.PlayerHalfWidthM + traffic.Settings.carLengthM * 0.5f;
}
