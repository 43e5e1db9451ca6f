/*
 * Turns a list of grid nodes into a driving line that can be looked up by distance. Build works in
 * three passes: it lays out shape points (start, turning arcs, end), inserts the stops into the
 * straight pieces, then splits each piece into short steps with a running distance and a speed
 * limit. ForMission and Remaining choose the nodes, stops and end, then hand over to Build. The
 * lookups by binary search depend on distances that do not fall from one point to the next.
 */
#include "content/RoutePath.h"

#include <algorithm>
#include <cmath>

namespace {

// Where two lines of the ground plane meet: p1 + d1 * s = p2 + d2 * t.
Vector3 Meet(Vector3 p1, Vector3 d1, Vector3 p2, Vector3 d2) {
  float denom = d1.x * d2.z - d1.z * d2.x;
  // Parallel lines have no single meeting point, and dividing by a near-zero denominator would
  // throw the corner far away, so p2 stands in.
  if (std::fabs(denom) < 1e-6f) return p2;
  float s = ((p2.x - p1.x) * d2.z - (p2.z - p1.z) * d2.x) / denom;
  return p1 + d1 * s;
}

float Cross2(Vector3 a, Vector3 b) { return a.x * b.z - a.z * b.x; }

}  // namespace

// `nodes` must not be empty, since its front is read at once. The last node gets no arc: the line
// stops at `end`, before reaching it.
RoutePath RoutePath::Build(const CityLayout& city, Vector3 start, const std::vector<GridNode>& nodes,
                           const std::vector<Vector3>& stops, Vector3 end, const RouteSettings& rs) {
  RoutePath path;
  const float lane = city.Settings().laneWidth * 0.5f;
  // Shape points: straight pieces between them, arcs given as dense points.
  std::vector<Vector3> shape{start};
  std::vector<float> arcRadius{0};  // radius of the arc a shape point lies on (0: straight)
  std::vector<int> arcId{-1};        // which arc a shape point belongs to (-1: none)
  int arcs = 0;
  GridNode prev{};
  bool havePrev = false;
  // The first street's start node is behind the start point.
  Vector3 firstHeading = (city.NodePosition(nodes.front()) - start);
  firstHeading.y = 0;
  firstHeading = firstHeading.Normalized();
  for (size_t k = 0; k + 1 < nodes.size(); ++k) {
    GridNode at = nodes[k], next = nodes[k + 1];
    Vector3 hIn = havePrev ? CityLayout::Heading(prev, at) : firstHeading;
    Vector3 hOut = CityLayout::Heading(at, next);
    // Moved on before the straight-ahead skip below, so a node crossed without turning still gives
    // the next one its incoming heading.
    prev = at;
    havePrev = true;
    float turn = Cross2(hIn, hOut);  // > 0: turning left (counter-clockwise seen from above)
    // The cross product of unit headings is the sine of the turn: near 0 straight on, near 1 or -1
    // at a right angle. Straight nodes add no shape point.
    if (std::fabs(turn) < 0.5f) continue;
    const bool right = turn < 0;
    const float offset = right ? lane - rs.rightTurnSwing : lane;
    const float radius = right ? rs.rightTurnRadius : rs.leftTurnRadius;
    Vector3 node = city.NodePosition(at);
    Vector3 pIn = node + CityLayout::RightOf(hIn) * offset;
    Vector3 pOut = node + CityLayout::RightOf(hOut) * offset;
    // Where the incoming and outgoing lane lines cross, each already shifted sideways by `offset`;
    // the arc rounds off this corner.
    Vector3 corner = Meet(pIn, hIn, pOut, hOut);
    // Stepping back and forward by exactly one radius makes the arc touch both lines at a
    // right-angled corner.
    Vector3 t1 = corner - hIn * radius, t2 = corner + hOut * radius;
    Vector3 centre = t1 + CityLayout::RightOf(hIn) * (right ? radius : -radius);
    float a0 = std::atan2(t1.z - centre.z, t1.x - centre.x);
    float a1 = std::atan2(t2.z - centre.z, t2.x - centre.x);
    // The angles can lie on either side of the ±pi seam. From pi to -pi/2 the difference is
    // -3pi/2, which the loops turn into pi/2, the short way round.
    float sweep = a1 - a0;
    while (sweep > Mathf::Pi) sweep -= 2 * Mathf::Pi;
    while (sweep < -Mathf::Pi) sweep += 2 * Mathf::Pi;
    // A quarter turn of radius 12 at 1 m spacing is 18.8 m long, giving 18 steps and 19 points;
    // small arcs still get 4 steps.
    int steps = std::max(4, static_cast<int>(std::fabs(sweep) * radius / rs.spacing));
    for (int s = 0; s <= steps; ++s) {
      float a = a0 + sweep * static_cast<float>(s) / static_cast<float>(steps);
      shape.push_back({centre.x + radius * std::cos(a), 0, centre.z + radius * std::sin(a)});
      arcRadius.push_back(radius);
      arcId.push_back(arcs);
    }
    ++arcs;
  }
  shape.push_back(end);
  arcRadius.push_back(0);
  arcId.push_back(-1);
  // Both ends must share an arc id, so the piece joining two successive arcs counts as straight.
  // Reads index i + 1, so i must stay below the last shape point.
  auto onArc = [&](size_t i) { return arcId[i] >= 0 && arcId[i] == arcId[i + 1]; };

  // Stops sit on straight pieces: insert each where it projects between two shape points.
  std::vector<int> stopShapeIndex;
  for (const Vector3& stop : stops) {
    size_t best = 0;
    float bestDist = 1e30f;
    for (size_t i = 0; i + 1 < shape.size(); ++i) {
      if (onArc(i)) continue;
      Vector3 a = shape[i], b = shape[i + 1];
      Vector3 ab = b - a;
      float len2 = std::max(ab.SqrMagnitude(), 1e-6f);
      float t = std::clamp(Vector3::Dot(stop - a, ab) / len2, 0.0f, 1.0f);
      float d = (a + ab * t - stop).SqrMagnitude();
      if (d < bestDist) {
        bestDist = d;
        best = i;
      }
    }
    // The stop itself goes in, not its projection, so the line passes through it exactly. All
    // three arrays take the insertion at the same index to stay in step.
    shape.insert(shape.begin() + static_cast<long>(best) + 1, Vector3(stop.x, 0, stop.z));
    arcRadius.insert(arcRadius.begin() + static_cast<long>(best) + 1, 0.0f);
    arcId.insert(arcId.begin() + static_cast<long>(best) + 1, -1);
    // Stops placed earlier but lying further along shift by one: with best = 3 the new stop lands
    // at 4, and one recorded at 5 becomes 6.
    for (int& idx : stopShapeIndex) {
      if (idx > static_cast<int>(best)) ++idx;
    }
    stopShapeIndex.push_back(static_cast<int>(best) + 1);
  }

  // Densify.
  const float cruise = rs.cruiseKmh;
  std::vector<int> shapeToPoint(shape.size(), 0);
  for (size_t i = 0; i < shape.size(); ++i) {
    // Speed from v = sqrt(a * r), converted from m/s to km/h: 1.8 m/s² on a 12 m radius gives
    // about 16.7 km/h, unless cruise is lower.
    float limit = arcRadius[i] > 0 ? std::min(cruise, std::sqrt(rs.lateralAccel * arcRadius[i]) * 3.6f) : cruise;
    if (i == 0) {
      path.points_.push_back({shape[0], 0, limit});
      continue;
    }
    Vector3 a = shape[i - 1], b = shape[i];
    float len = Vector3::Distance(a, b);
    // Rounding up keeps steps no longer than the spacing: 10.4 m becomes 11 steps of about 0.95 m.
    // At least one step is made, so a zero-length piece still yields a point.
    int n = std::max(1, static_cast<int>(std::ceil(len / rs.spacing)));
    bool straight = !onArc(i - 1);
    for (int s = 1; s <= n; ++s) {
      Point p;
      p.position = Vector3::Lerp(a, b, static_cast<float>(s) / static_cast<float>(n));
      p.distance = path.points_.back().distance + len / static_cast<float>(n);
      // A straight keeps cruise speed up to its last point, which takes the limit of the shape
      // point it reaches, such as the start of an arc.
      p.speedLimitKmh = (straight && s < n) ? cruise : limit;
      path.points_.push_back(p);
    }
    shapeToPoint[i] = static_cast<int>(path.points_.size()) - 1;
  }
  for (int idx : stopShapeIndex) path.stopDistances_.push_back(path.points_[static_cast<size_t>(shapeToPoint[static_cast<size_t>(idx)])].distance);
  // Stops were handled in the order given; sorting puts their distances in the order the bus meets
  // them.
  std::sort(path.stopDistances_.begin(), path.stopDistances_.end());
  return path;
}

RoutePath RoutePath::ForMission(const CityLayout& city, const MissionCatalogData& data, const MissionPlan& m,
                                const RouteSettings& settings) {
  std::vector<GridNode> nodes = MissionCatalog::RouteNodes(data, m, city);
  Vector3 start = MissionCatalog::SpotPosition(data.depot, city);
  std::vector<Vector3> stops{MissionCatalog::SpotPosition(m.stop, city)};
  if (m.parking) stops.push_back(MissionCatalog::SpotPosition(*m.parking, city));
  return Build(city, start, nodes, stops, MissionCatalog::SpotPosition(m.finish, city), settings);
}

std::optional<RoutePath> RoutePath::Remaining(const CityLayout& city, const MissionPlan& m, int served, Vector3 position,
                                              Vector3 forward, const RouteSettings& settings) {
  std::vector<StreetSpot> spots{m.stop};
  if (m.parking) spots.push_back(*m.parking);
  spots.push_back(m.finish);
  // With a parking stop there are three spots, so served = 1 leaves parking as a stop and the
  // finish as the end; served = 3 leaves nothing to drive.
  if (served < 0 || static_cast<size_t>(served) >= spots.size()) return std::nullopt;
  const std::optional<StreetSpot> here = MissionCatalog::StreetAt(position, forward, city);
  if (!here) return std::nullopt;
  const std::vector<StreetSpot> ahead(spots.begin() + served, spots.end());
  const std::optional<std::vector<GridNode>> nodes = MissionCatalog::RouteNodesFrom(*here, ahead, city);
  if (!nodes) return std::nullopt;
  std::vector<Vector3> stops;
  for (size_t k = 0; k + 1 < ahead.size(); ++k) stops.push_back(MissionCatalog::SpotPosition(ahead[k], city));
  return Build(city, position, *nodes, stops, MissionCatalog::SpotPosition(ahead.back(), city), settings);
}

Vector3 RoutePath::PointAt(float distance) const {
  if (points_.empty()) return {};
  if (distance <= 0) return points_.front().position;
  if (distance >= Length()) return points_.back().position;
  // The guards above leave a distance strictly between the first and last points, so the search
  // finds a point that has a predecessor.
  auto it = std::lower_bound(points_.begin(), points_.end(), distance,
                             [](const Point& p, float d) { return p.distance < d; });
  const Point& b = *it;
  const Point& a = *(it - 1);
  float span = std::max(b.distance - a.distance, 1e-6f);
  return Vector3::Lerp(a.position, b.position, (distance - a.distance) / span);
}

// Takes the limit of the first point at or beyond `distance`, without blending, so an arc's limit
// already holds on the short step leading into it. Past the end the last point's limit applies.
float RoutePath::SpeedLimitAt(float distance) const {
  if (points_.empty()) return 0;
  auto it = std::lower_bound(points_.begin(), points_.end(), distance,
                             [](const Point& p, float d) { return p.distance < d; });
  if (it == points_.end()) return points_.back().speedLimitKmh;
  return it->speedLimitKmh;
}

// Measures in the ground plane, ignoring height. The window keeps the match from jumping to
// another part of the route that passes nearby; if no piece falls within it, `hint` comes back
// unchanged.
float RoutePath::Project(Vector3 p, float hint, float window) const {
  float best = hint, bestDist = 1e30f;
  for (size_t i = 1; i < points_.size(); ++i) {
    const Point& a = points_[i - 1];
    const Point& b = points_[i];
    if (b.distance < hint - window || a.distance > hint + window) continue;
    Vector3 ab = b.position - a.position;
    ab.y = 0;
    Vector3 ap = p - a.position;
    ap.y = 0;
    float len2 = std::max(ab.SqrMagnitude(), 1e-6f);
    float t = std::clamp(Vector3::Dot(ap, ab) / len2, 0.0f, 1.0f);
    Vector3 q = ab * t - ap;
    float d = q.SqrMagnitude();
    if (d < bestDist) {
      bestDist = d;
      best = a.distance + (b.distance - a.distance) * t;
    }
  }
  return best;
}
