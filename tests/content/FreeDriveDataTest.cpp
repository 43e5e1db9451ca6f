// free_drive.json as FreeDriveData reads it, against the shipped city.
#include "content/FreeDriveData.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "content/CityBuilder.h"
#include "content/ContentData.h"

using nlohmann::json;

TEST(FreeDriveData, BadFilesAreRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    const char* error;
  };
  // Each fault is a single edit to the shipped file. The nearbyCars case is set from the file's
  // own car count plus one, so it stays a fault when that count changes. The spawn at [4,4] names
  // a crossing that is too far from `from`, unlike [9,0], which is off the grid altogether. The
  // misspelt names are added while the correct fields stay in place.
  const Case cases[] = {
      {"a spawn off the grid", [](json& d) { d["spawn"]["from"] = json::array({9, 0}); },
       "free_drive.json: field 'spawn.from': names no crossing of the city"},
      {"a spawn between crossings that are not neighbours", [](json& d) { d["spawn"]["to"] = json::array({4, 4}); },
       "field 'spawn.to': must be a crossing next to 'from'"},
      {"a spawn on a crossing", [](json& d) { d["spawn"]["along"] = 1.0; }, "field 'spawn.along'"},
      {"too many cars", [](json& d) { d["traffic"]["cars"] = 500; }, "field 'traffic.cars': must be a whole number from 0 to 200"},
      {"no braking", [](json& d) { d["traffic"]["brakingMs2"] = 0; }, "field 'traffic.brakingMs2'"},
      {"more cars kept near the bus than there are",
       [](json& d) { d["traffic"]["nearbyCars"] = d["traffic"]["cars"].get<int>() + 1; },
       "field 'traffic.nearbyCars': must be at most 'cars'"},
      {"no ring round the bus", [](json& d) { d["traffic"].erase("nearbyRadiusM"); }, "field 'traffic.nearbyRadiusM'"},
      {"a ring inside the clear radius", [](json& d) { d["traffic"]["nearbyRadiusM"] = 20; }, "field 'traffic.nearbyRadiusM'"},
      {"no colours", [](json& d) { d["carColors"] = json::array(); }, "field 'carColors': must be a list of at least one"},
      {"a colour of three", [](json& d) { d["carColors"][1] = json::array({1, 0, 0}); }, "field 'carColors[1]'"},
      {"traffic that is not an object", [](json& d) { d["traffic"] = json::array(); }, "field 'traffic': must be an object"},
      {"a colour above 1", [](json& d) { d["carColors"][0][2] = 1.5; },
       "field 'carColors[0][2]': must be a number from 0 to 1, not 1.5"},
      {"a misspelt spawn field", [](json& d) { d["spawn"]["Along"] = 0.5; },
       "field 'spawn.Along': is not a field of this file"},
      {"a misspelt field", [](json& d) { d["Traffic"] = 1; }, "field 'Traffic': is not a field of this file"},
  };
  const json shipped = json::parse(*ContentData::Read(FreeDriveData::FileName));
  std::string shippedError;
  // The untouched file has to be accepted first. Otherwise a case below could be refused for a
  // fault it did not put there.
  ASSERT_TRUE(FreeDriveData::Parse(shipped.dump(), "free_drive.json", CityBuilder::City(), shippedError))
      << shippedError;
  for (const Case& c : cases) {
    // A copy for each case, so that one case's damage does not carry over into the next.
    json doc = shipped;
    c.spoil(doc);
    std::string error;
    // The spawn's crossings are checked against the city passed here, so the expected errors
    // depend on its grid as well as on the file.
    EXPECT_FALSE(FreeDriveData::Parse(doc.dump(), "free_drive.json", CityBuilder::City(), error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}
