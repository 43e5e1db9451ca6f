// The line a bus follows through a mission: lane centres joined by turning arcs (right turns
// swing toward the road's middle so the rear of a 12 m bus clears the corner), densified to
// about a metre a point, with a speed limit for every point.
#pragma once

#include <optional>
#include <vector>

#include "content/CityLayout.h"
#include "content/MissionCatalog.h"

struct RouteSettings {
  float cruiseKmh = 38;            // on straight streets
  float rightTurnRadius = 12;      // metres
  float leftTurnRadius = 14;       // metres
  float rightTurnSwing = 2.25f;    // metres toward the road's middle before a right turn
  float lateralAccel = 1.8f;       // m/s², sets the speed through an arc
  float spacing = 1.0f;            // metres between points
};

class RoutePath {
 public:
  struct Point {
    Vector3 position;
    float distance = 0;      // metres from the start
    float speedLimitKmh = 0;
  };

  // The path from `start` (on the first street, heading for nodes[0]) through `nodes`, ending
  // at `end` on the street from the last-but-one to the last node. `stops` are points on the
  // path where the bus halts; the path passes through each at lane centre.
  static RoutePath Build(const CityLayout& city, Vector3 start, const std::vector<GridNode>& nodes,
                         const std::vector<Vector3>& stops, Vector3 end, const RouteSettings& settings = {});
  // The path of a mission from the depot: stops at the boarding stop, the parking stop if any,
  // and ends at the finish.
  static RoutePath ForMission(const CityLayout& city, const MissionCatalogData& data, const MissionPlan& m,
                              const RouteSettings& settings = {});

  // What is left of a mission's path for a bus at `position` facing `forward`, with its first
  // `served` spots done (the spots are the mission's stop, its parking stop if any, then the
  // finish): from the lane the bus is on through the rest. Nullopt when no lane runs the way
  // the bus faces near it, when every spot is served, or when the way would need a U-turn.
  static std::optional<RoutePath> Remaining(const CityLayout& city, const MissionPlan& m, int served, Vector3 position,
                                            Vector3 forward, const RouteSettings& settings = {});

  const std::vector<Point>& Points() const { return points_; }
  float Length() const { return points_.empty() ? 0 : points_.back().distance; }
  // Position at a distance along the path (clamped to its ends).
  Vector3 PointAt(float distance) const;
  float SpeedLimitAt(float distance) const;
  // Distance along the path of the point nearest `p`, looking within `window` metres of `hint`.
  float Project(Vector3 p, float hint, float window = 40) const;
  // Distances along the path of the stops given to Build, in order.
  const std::vector<float>& StopDistances() const { return stopDistances_; }

 private:
  std::vector<Point> points_;
  std::vector<float> stopDistances_;
};
