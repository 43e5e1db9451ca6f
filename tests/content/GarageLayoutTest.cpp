// garage.json as GarageLayout reads it, for the buses of buses.json.
#include "content/GarageLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "content/BusCatalog.h"
#include "content/ContentData.h"

namespace {

using nlohmann::json;

// Feeds the shipped garage.json to GarageLayout, first whole through Load, then through Parse with
// one fault put in at a time. The first test takes its bus count from BusCatalog, while the fault
// table is written for four buses, so a fifth bus means redoing its counts and messages. Every
// fault starts from a freshly read document, which keeps one row's damage out of the next.
json Shipped() { return json::parse(*ContentData::Read(GarageLayout::FileName)); }

}  // namespace

TEST(GarageLayout, TheShippedHallFitsTheShippedBuses) {
  const int buses = static_cast<int>(BusCatalog::Buses().size());
  ASSERT_GE(buses, 1);
  std::optional<GarageLayout> layout = GarageLayout::Load(buses);
  ASSERT_TRUE(layout);
  EXPECT_GE(layout->obstacles.size(), 1u);
  // Equal, not at least: a spare entry is refused just as a missing one is, as the
  // 'materials.body' row below shows.
  EXPECT_EQ(layout->bodyMaterials.size(), static_cast<size_t>(buses));
  EXPECT_EQ(layout->trimColors.size(), static_cast<size_t>(buses));
}

TEST(GarageLayout, BadGarageFilesAreRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    const char* error;
  };
  // Taking entry 3 out of four glass materials leaves 3 for 4 buses; pushing one more body
  // material makes 5. When two fields disagree, the message can name the one left alone: lowering
  // distanceMax to 5 is reported on distanceMin. The misspelt rows add a key beside the correct
  // one, so nothing is missing and the unknown name is the only fault.
  const Case cases[] = {
      {"glass materials short of the buses", [](json& d) { d["materials"]["glass"].erase(3); },
       "garage.json: field 'materials.glass': holds 3 entries for 4 buses"},
      {"more body materials than buses", [](json& d) { d["materials"]["body"].push_back("Spare"); },
       "field 'materials.body': holds 5 entries for 4 buses"},
      {"an empty material name", [](json& d) { d["materials"]["neon"][2] = ""; },
       "field 'materials.neon[2]': must be a text that is not empty"},
      {"trim colours short of the buses", [](json& d) { d["trimColors"].erase(0); },
       "field 'trimColors': holds 3 entries for 4 buses"},
      {"a trim colour above 1", [](json& d) { d["trimColors"][2][1] = 2; },
       "field 'trimColors[2][1]': must be a number from 0 to 1, not 2"},
      {"a closest zoom of 0", [](json& d) { d["camera"]["distanceMin"] = 0; }, "field 'camera.distanceMin'"},
      {"zoom limits the wrong way round", [](json& d) { d["camera"]["distanceMax"] = 5; },
       "field 'camera.distanceMin': must not be above distanceMax"},
      {"pitch limits the wrong way round", [](json& d) { d["camera"]["yMinLimit"] = 40; },
       "field 'camera.yMinLimit': must be below yMaxLimit"},
      {"a start outside the zoom", [](json& d) { d["camera"]["distance"] = 30; },
       "field 'camera.distance': must lie from distanceMin to distanceMax"},
      {"a start outside the pitch limits", [](json& d) { d["camera"]["startPitchDegrees"] = 2; },
       "field 'camera.startPitchDegrees': must lie from yMinLimit to yMaxLimit"},
      {"an obstacle of no size", [](json& d) { d["obstacles"][0]["size"][1] = 0; },
       "field 'obstacles[0].size[1]': must be a number from 0.05"},
      {"a room that is not an object", [](json& d) { d["room"] = 64; }, "field 'room': must be an object"},
      {"a spawn point without a heading", [](json& d) { d["spawnPoint"].erase("yawDegrees"); },
       "field 'spawnPoint.yawDegrees': is missing"},
      {"a misspelt camera field", [](json& d) { d["camera"]["Distance"] = 15; },
       "field 'camera.Distance': is not a field of this file"},
      {"a misspelt field", [](json& d) { d["Camera"] = 1; }, "field 'Camera': is not a field of this file"},
  };
  for (const Case& c : cases) {
    json doc = Shipped();
    c.spoil(doc);
    std::string error;
    EXPECT_FALSE(GarageLayout::Parse(doc.dump(), "garage.json", 4, error)) << c.what;
    // Searched for as a piece of the message, so a row may leave out the file name or stop midway.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}
