// The free drive as designer data (free_drive.json): the street lane the bus starts on, how
// the traffic drives, and the colours of the traffic's cars. The traffic and its colours are
// the city's: the missions' traffic drives with the same numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/CityLayout.h"
#include "freedrive/TrafficManager.h"
#include "platform/Math.h"

struct FreeDriveData {
  static constexpr std::string_view FileName = "free_drive.json";

  GridNode spawnFrom, spawnTo;  // the bus starts on the lane between these neighbouring crossings
  float spawnAlong = 0.5f;      // of the way from `spawnFrom` [0.1, 0.9]
  TrafficSettings traffic;      // each number in the range its reader checks
  std::vector<Color> carColors;  // one car template each [>= 1], [r, g, b, a] from 0 to 1

  // Parses and checks free_drive.json against `city`: the spawn lane joins two neighbouring
  // crossings of the city, the traffic's numbers are in their ranges (no more cars kept near
  // the bus than there are cars), at least one colour, no unknown field. On error nullopt and `error` names the file, the field and what is wrong.
  static std::optional<FreeDriveData> Parse(std::string_view json, std::string_view fileName, const CityLayout& city,
                                            std::string& error);
  // The embedded free_drive.json; nullopt and one error line when it is missing or bad.
  static std::optional<FreeDriveData> Load(const CityLayout& city);
};
