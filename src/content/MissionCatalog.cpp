/*
 * Reads the missions and turns street spots into lists of crossings to drive through. Parse checks
 * each spot with ReadSpot, then builds each mission's route once with Extend and refuses data
 * whose route doubles back. RouteNodes later builds the same route without checking, so it relies
 * on data that Parse accepted for the same city. RouteNodesFrom plans from wherever the bus is
 * now, which may force a detour, and StreetAt can supply that starting street from a position and
 * a facing.
 */
#include "content/MissionCatalog.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "content/DataCheck.h"
#include "game/MissionRules.h"

namespace {

// Reads one street spot and reports the first fault under the field's name. `out` may be partly
// filled on failure, so it must not be used then.
bool ReadSpot(DataCheck& check, const nlohmann::json& object, std::string_view field, const CityLayout& city,
              StreetSpot& out) {
  auto it = object.find(field);
  const char* shape = "must be [[column, row], [column, row], position 0.25..0.75]";
  if (it == object.end()) return check.Fail(field, std::string("is missing (") + shape + ")");
  const nlohmann::json& v = *it;
  auto node = [&](const nlohmann::json& n, GridNode& g) {
    // Whole numbers only: a column written as 2.0 is refused.
    if (!n.is_array() || n.size() != 2 || !n[0].is_number_integer() || !n[1].is_number_integer()) return false;
    g = {n[0].get<int>(), n[1].get<int>()};
    return true;
  };
  if (!v.is_array() || v.size() != 3 || !node(v[0], out.from) || !node(v[1], out.to) || !v[2].is_number()) {
    return check.Fail(field, shape);
  }
  double t = v[2].get<double>();
  if (!(t >= 0.25 && t <= 0.75)) return check.Fail(field, "position must be from 0.25 to 0.75, away from the crossings");
  out.t = static_cast<float>(t);
  if (!city.IsNode(out.from) || !city.IsNode(out.to)) return check.Fail(field, "names a crossing outside the city");
  int di = std::abs(out.to.i - out.from.i), dj = std::abs(out.to.j - out.from.j);
  // Exactly one step along one axis: (2,3) to (3,3) gives 1 and passes, the diagonal (2,3) to
  // (3,4) gives 2, and a crossing joined to itself gives 0.
  if (di + dj != 1) return check.Fail(field, "must join two neighbouring crossings");
  return true;
}

// Appends the nodes from the end of `at` along the streets to the start of `next`, then the
// end of `next`. False when the way needs a U-turn.
bool Extend(std::vector<GridNode>& nodes, const StreetSpot& next, const CityLayout& city) {
  // `nodes` must not be empty. Its last two entries tell where the bus is and which crossing it
  // came from.
  GridNode cur = nodes.back();
  GridNode prev = nodes.size() >= 2 ? nodes[nodes.size() - 2] : cur;
  // When the last street ends where the next one begins, no way between them is needed.
  if (!(cur == next.from)) {
    std::vector<GridNode> way = city.ShortestPath(cur, next.from, prev);
    // Starts at 1 because the way's first node is the current one, already in the list.
    for (size_t k = 1; k < way.size(); ++k) nodes.push_back(way[k]);
  }
  nodes.push_back(next.to);
  for (size_t k = 2; k < nodes.size(); ++k) {
    // The same crossing two places apart, as in (1,1), (2,1), (1,1), means the bus turned back in
    // the street. The nodes appended so far stay in the list, so a caller must drop it on false.
    if (nodes[k] == nodes[k - 2]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<GridNode>> MissionCatalog::RouteNodesFrom(const StreetSpot& start,
                                                                    const std::vector<StreetSpot>& via,
                                                                    const CityLayout& city) {
  // The shortest way may begin by turning back; then the bus first drives on to a crossing
  // further (straight on if it can) and goes round from there.
  auto through = [&](std::vector<GridNode> nodes) -> std::optional<std::vector<GridNode>> {
    for (size_t k = 0; k < via.size(); ++k) {
      const StreetSpot& s = via[k];
      if (k == 0 && s.from == start.from && s.to == start.to && s.t >= start.t) continue;  // just ahead
      if (!Extend(nodes, s, city)) return std::nullopt;
    }
    // The bus has already left the first node; it is there only so that Extend can notice a turn
    // straight back.
    nodes.erase(nodes.begin());
    return nodes;
  };
  if (std::optional<std::vector<GridNode>> direct = through({start.from, start.to})) return direct;
  // Steps once more in the same direction: from (2,3) to (3,3) leads to (4,3).
  const GridNode ahead{2 * start.to.i - start.from.i, 2 * start.to.j - start.from.j};
  const GridNode others[] = {ahead, {start.to.i + 1, start.to.j}, {start.to.i - 1, start.to.j},
                             {start.to.i, start.to.j + 1}, {start.to.i, start.to.j - 1}};
  std::optional<std::vector<GridNode>> best;
  for (const GridNode& next : others) {
    // Leaves out crossings beyond the city's edge and the one the bus has just come from, which
    // would be a U-turn.
    if (!city.IsNode(next) || next == start.from) continue;
    std::optional<std::vector<GridNode>> way = through({start.from, start.to, next});
    // Fewest crossings wins, not fewest metres. Straight on is tried first and only a strictly
    // shorter way replaces it, so it wins ties.
    if (way && (!best || way->size() < best->size())) best = way;
  }
  return best;
}

Vector3 MissionCatalog::SpotPosition(const StreetSpot& s, const CityLayout& city) {
  return city.LanePoint(s.from, s.to, s.t);
}

std::optional<MissionCatalogData> MissionCatalog::Parse(std::string_view json, std::string_view fileName,
                                                        const CityLayout& city, std::string& error) {
  DataCheck check(fileName);
  nlohmann::json doc;
  MissionCatalogData data;
  auto fail = [&]() -> std::optional<MissionCatalogData> {
    error = check.Error();
    return std::nullopt;
  };
  if (!check.Parse(json, doc, {"depot", "missions"})) return fail();
  const nlohmann::json* depot = check.Object(doc, "depot", "a street", {"street"});
  if (!depot) return fail();
  // The prefix makes a fault in the depot's street name its place in the file; it is cleared
  // before the top-level missions field is read.
  check.SetPrefix("depot.");
  if (!ReadSpot(check, *depot, "street", city, data.depot)) return fail();
  check.SetPrefix("");
  const nlohmann::json* list = check.List(doc, "missions", "missions");
  if (!list) return fail();
  // The number of missions must match the game's rules, so adding one here means changing
  // MissionRules::Count too.
  if (list->size() != static_cast<std::size_t>(MissionRules::Count)) {
    check.Fail("missions", "must hold " + std::to_string(MissionRules::Count) + " missions, not " + std::to_string(list->size()));
    return fail();
  }
  for (size_t k = 0; k < list->size(); ++k) {
    const auto& m = (*list)[k];
    const std::string item = DataCheck::Item("missions", k);
    if (!check.Entry(m, item, "a name, a briefing, its stops and how busy its streets are",
                     {"name", "briefing", "stop", "parking", "finish", "pedestrians", "props", "cones"})) {
      return fail();
    }
    check.SetPrefix(item + ".");
    MissionPlan plan;
    if (!check.String(m, "name", plan.name) || !check.String(m, "briefing", plan.briefing, true) ||
        !ReadSpot(check, m, "stop", city, plan.stop) || !ReadSpot(check, m, "finish", city, plan.finish) ||
        !check.Int(m, "pedestrians", 0, 500, plan.pedestrians) || !check.Int(m, "props", 0, 200, plan.props) ||
        !check.Int(m, "cones", 0, 50, plan.cones)) {
      return fail();
    }
    // Parking may be left out, but once present it must be valid.
    if (m.contains("parking")) {
      StreetSpot p;
      if (!ReadSpot(check, m, "parking", city, p)) return fail();
      plan.parking = p;
    }
    data.missions.push_back(plan);
    // A trial drive in the same order as RouteNodes: depot, stop, parking if there is one, finish.
    // It stops at the first stretch that turns back. If the order changes in one place, it must
    // change in the other.
    std::vector<GridNode> nodes = {data.depot.from, data.depot.to};
    bool ok = Extend(nodes, plan.stop, city) && (!plan.parking || Extend(nodes, *plan.parking, city)) &&
              Extend(nodes, plan.finish, city);
    if (!ok) {
      check.Fail("finish", "the route from the depot through the stops needs a U-turn");
      return fail();
    }
  }
  return data;
}

std::vector<GridNode> MissionCatalog::RouteNodes(const MissionCatalogData& data, const MissionPlan& m,
                                                 const CityLayout& city) {
  std::vector<GridNode> nodes = {data.depot.from, data.depot.to};
  // The results are ignored because Parse has already refused missions for which Extend returns
  // false.
  Extend(nodes, m.stop, city);
  if (m.parking) Extend(nodes, *m.parking, city);
  Extend(nodes, m.finish, city);
  nodes.erase(nodes.begin());  // the bus starts on the depot street, heading for its end node
  return nodes;
}

std::optional<StreetSpot> MissionCatalog::StreetAt(Vector3 p, Vector3 forward, const CityLayout& city) {
  std::optional<StreetSpot> here;
  float best = 1e30f;
  // All four directions from every crossing, so each street is tried twice, once for each way of
  // driving it.
  const GridNode steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int j = 0; j < city.Settings().rows; ++j) {
    for (int i = 0; i < city.Settings().columns; ++i) {
      for (const GridNode& s : steps) {
        const GridNode a{i, j}, b{i + s.i, j + s.j};
        // 0.7 is the cosine of about 45.6 degrees. `forward` should have length 1, or the limit
        // shifts. This is what tells a lane from the oncoming one beside it.
        if (!city.IsNode(b) || Vector3::Dot(CityLayout::Heading(a, b), forward) < 0.7f) continue;
        const Vector3 from = city.LanePoint(a, b, 0), to = city.LanePoint(a, b, 1);
        // Height is left out, so only the position on the ground counts.
        const Vector3 ab{to.x - from.x, 0, to.z - from.z};
        const Vector3 ap{p.x - from.x, 0, p.z - from.z};
        // How far along the lane the nearest point lies: 25 m into a 100 m lane gives 0.25.
        // Clamping keeps it on the lane, so the result runs from 0 to 1 and can lie closer to a
        // crossing than ReadSpot would accept.
        const float t = std::clamp(Vector3::Dot(ap, ab) / Vector3::Dot(ab, ab), 0.0f, 1.0f);
        // Squared distances are enough to compare lanes.
        const float d = (ap - ab * t).SqrMagnitude();
        if (d < best) {
          best = d;
          here = StreetSpot{a, b, t};
        }
      }
    }
  }
  return here;
}
