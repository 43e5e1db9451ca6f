// buses.json as BusCatalog reads it: the one reading of the buses that the garage, the saved
// keys and the missions share.
#include "content/BusCatalog.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/ContentData.h"
#include "game/MissionRules.h"

namespace {

using nlohmann::json;

// Parses the embedded text anew on each call, so a caller may spoil the result freely. It
// dereferences what Read returns, so the file has to be among the embedded ones.
json Shipped() { return json::parse(*ContentData::Read(BusCatalog::FileName)); }

}  // namespace

TEST(BusCatalog, TheShippedBusesAreAffordableInAFewMissions) {
  const std::vector<BusModel>& buses = BusCatalog::Buses();
  // The lines below index buses[0] and buses[1], so too short a list ends the test here.
  ASSERT_GE(buses.size(), 4u) << "the embedded file loads";
  int total = 0;
  for (size_t i = 0; i < buses.size(); ++i) {
    // Bus 0 has no bus before it to compare with. From bus 1 on the comparison is strict, so two
    // equal prices in a row fail.
    if (i > 0) {
      EXPECT_GT(buses[i].price, buses[i - 1].price) << "each bus costs more than the one before";
    }
    total += buses[i].price;
  }
  EXPECT_EQ(buses[0].price, 0) << "bus 0 is every player's";
  EXPECT_LE(buses[1].price, 3 * MissionRules::Reward) << "the first purchase within a few missions";
  EXPECT_LE(total, MissionRules::Count * MissionRules::Reward) << "the fifteen missions buy every bus";
}

TEST(BusCatalog, BadBusesAreRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* what;
    // Edits the document in place, so that it differs from the shipped file by this one fault.
    std::function<void(json&)> spoil;
    const char* error;
  };
  // The cases reach buses[3], so they need at least four shipped buses. The wheelbase case leans
  // on bus 1's shipped length: 11.5 m is refused as long as that length is under 12.5 m. The
  // misspelt names are added beside the correct fields, which stay, so the extra name is the one
  // thing to complain about.
  const Case cases[] = {
      {"a negative price", [](json& d) { d["buses"][1]["price"] = -5; },
       "buses.json: field 'buses[1].price': must be a whole number from 0"},
      {"a stat above 100", [](json& d) { d["buses"][2]["speed"] = 101; },
       "field 'buses[2].speed': must be a whole number from 0 to 100, not 101"},
      {"a stat between the bars' steps", [](json& d) { d["buses"][0]["grip"] = 55.5; },
       "field 'buses[0].grip': must be a whole number"},
      {"a stat that is not a number", [](json& d) { d["buses"][3]["handle"] = "fast"; },
       "field 'buses[3].handle': must be a whole number"},
      {"no name", [](json& d) { d["buses"][0].erase("name"); }, "field 'buses[0].name': is missing"},
      {"no top speed", [](json& d) { d["buses"][2].erase("topSpeedKmh"); }, "field 'buses[2].topSpeedKmh': is missing"},
      {"a body too short to drive", [](json& d) { d["buses"][0]["lengthM"] = 5; },
       "field 'buses[0].lengthM': must be a number from 6 to 20, not 5"},
      {"wheels at the bumpers", [](json& d) { d["buses"][1]["wheelbaseM"] = 11.5; },
       "field 'buses[1].wheelbaseM': must be at least 1 m shorter than lengthM"},
      {"a bus that is not an object", [](json& d) { d["buses"][3] = 7; }, "field 'buses[3]': must be an object"},
      {"no buses", [](json& d) { d["buses"] = json::array(); }, "field 'buses': must be a list of at least one bus"},
      {"a misspelt field of a bus", [](json& d) { d["buses"][1]["topSpeedKph"] = 80; },
       "field 'buses[1].topSpeedKph': is not a field of this file"},
      {"a misspelt field", [](json& d) { d["Buses"] = d["buses"]; }, "field 'Buses': is not a field of this file"},
  };
  for (const Case& c : cases) {
    json doc = Shipped();
    c.spoil(doc);
    std::string error;
    // Parse takes text, so the spoilt document is written out again. The name passed here is the
    // one the first case expects at the head of its error.
    EXPECT_FALSE(BusCatalog::Parse(doc.dump(), "buses.json", error)) << c.what;
    // A substring match lets a case give just the part of the message it is about.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}
