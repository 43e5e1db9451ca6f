// The fifteen missions as designer data (missions.json): where each one's bus stop, optional
// parking stop and finish lie in the city, how busy its streets are, and its briefing. Also the
// driving route through them, which the autopilot follows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/CityLayout.h"

// A point on a street: the street from node `from` to neighbouring node `to`, at `t` along it.
struct StreetSpot {
  GridNode from;
  GridNode to;
  float t = 0.5f;  // [Limit: 0.25..0.75], away from the crossings
};

struct MissionPlan {
  std::string name;
  std::string briefing;
  StreetSpot stop;                    // the boarding zone's bus stop
  std::optional<StreetSpot> parking;  // a second stop with a parking zone, on the way on
  StreetSpot finish;
  int pedestrians = 40;               // wandering the city during the mission [Limit: 0..500]
  int props = 6;                      // breakable props along the route's sidewalks [Limit: 0..200]
  int cones = 0;                      // cones on the route's road edge [Limit: 0..50]
};

// A stop's bay, where its bus halts: the stretch of its lane this far each way of the stop,
// metres. Passengers may walk there; traffic keeps out.
inline constexpr float kStopBayHalfLengthM = 9.0f;

struct MissionCatalogData {
  StreetSpot depot;
  std::vector<MissionPlan> missions;
};

class MissionCatalog {
 public:
  static constexpr std::string_view FileName = "missions.json";

  // Parses and checks missions.json against the city: every street must join neighbouring
  // nodes, the route from the depot through the stops must not need a U-turn, no unknown
  // field. On error returns nullopt and `error` names the file, the field and what is wrong.
  static std::optional<MissionCatalogData> Parse(std::string_view json, std::string_view fileName,
                                                 const CityLayout& city, std::string& error);

  // The route of a mission as a list of street nodes the bus passes, from the depot street's
  // end node to the finish street's end node, each neighbouring the next.
  static std::vector<GridNode> RouteNodes(const MissionCatalogData& data, const MissionPlan& m,
                                          const CityLayout& city);
  // The nodes from a bus at `start` (on its street, heading for `start.to`) through the spots of
  // `via` in order, as RouteNodes gives them; a first spot further along the bus's own street
  // is reached without leaving it; a way that would begin by turning back goes round a block
  // instead. Nullopt when the way needs a U-turn further on.
  static std::optional<std::vector<GridNode>> RouteNodesFrom(const StreetSpot& start, const std::vector<StreetSpot>& via,
                                                             const CityLayout& city);
  // The street a bus at `position` facing `forward` is on: the nearest lane that runs within
  // about 45 degrees of the way it faces, and how far along it the bus is. Nullopt when none does.
  static std::optional<StreetSpot> StreetAt(Vector3 position, Vector3 forward, const CityLayout& city);
  // Where a spot lies: the middle of its right-hand lane.
  static Vector3 SpotPosition(const StreetSpot& s, const CityLayout& city);
};
