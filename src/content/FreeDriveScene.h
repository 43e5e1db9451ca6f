// The "FreeDrive" scene: the mission city with no mission, the saved bus made by
// PlayerCarSpawner on a street lane, and, when "Traffic" is 1, cars driving the lanes; the
// chase camera, the on-screen controls and a pause menu that leads back. Designer values:
// free_drive.json (where the bus starts, how the traffic drives, the cars' colours).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/CityLayout.h"
#include "garage/TrafficManager.h"
#include "garage/TrafficNetwork.h"

class SceneBuild;

struct FreeDriveData {
  GridNode spawnFrom, spawnTo;  // the bus starts on the lane between these crossings
  float spawnAlong = 0.5f;      // of the way from `spawnFrom` [0.1, 0.9]
  TrafficSettings traffic;
  std::vector<Color> carColors;  // one car template each [>= 1]
};

namespace FreeDriveScene {

inline constexpr std::string_view FileName = "free_drive.json";

// Parses and checks free_drive.json against `city`: the spawn lane joins two neighbouring
// crossings of the city, the traffic's numbers are in their ranges, at least one colour. On
// error nullopt and `error` names the file, the field and what is wrong.
std::optional<FreeDriveData> Parse(std::string_view json, std::string_view fileName, const CityLayout& city,
                                   std::string& error);
std::optional<FreeDriveData> Load(const CityLayout& city);

// The city's streets as traffic lanes: one lane each way on every street, a crossing at every
// intersection, stop lines before the zebra crossings.
TrafficNetwork Network(const CityLayout& city);

void Build(SceneBuild& build);

}  // namespace FreeDriveScene
