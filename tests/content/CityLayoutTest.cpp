/*
 * Checks the street grid and the missions laid over it, partly on default settings and partly on
 * the embedded city.json. The city tests cover lane sides, building plots, shortest paths and the
 * errors for bad settings. The mission tests need a finished CityLayout first, since
 * MissionCatalog parses its file and works out its routes against a city. The refusal tests feed
 * in JSON with known faults and look for the field's name in the error text.
 */
#include <gtest/gtest.h>

#include "content/CityLayout.h"
#include "content/ContentData.h"
#include "content/MissionCatalog.h"

namespace {

// If the settings are refused, the check fails with the reason and the caller still gets a city,
// built from default settings.
CityLayout ShippedCity() {
  std::string error;
  auto settings = CityLayout::ParseSettings(*ContentData::Read("city.json"), "city.json", error);
  EXPECT_TRUE(settings) << error;
  return CityLayout(settings.value_or(CitySettings{}));
}

// True when the rectangles overlap on both axes by more than a millimetre. Shared edges count as
// apart: with a.maxX and b.minX both 10, 10 < 9.999 is false; with b.minX at 9.9 the x test holds.
bool Overlap(const Rect2& a, const Rect2& b) {
  return a.minX < b.maxX - 1e-3f && b.minX < a.maxX - 1e-3f && a.minZ < b.maxZ - 1e-3f && b.minZ < a.maxZ - 1e-3f;
}

}  // namespace

TEST(CityLayout, LanesKeepToTheRightOfTheDirectionOfTravel) {
  CityLayout city(CitySettings{});
  Vector3 north = city.LanePoint({0, 0}, {0, 1}, 0.5f);
  Vector3 south = city.LanePoint({0, 1}, {0, 0}, 0.5f);
  EXPECT_GT(north.x, 0) << "heading +z, the right is +x";
  EXPECT_LT(south.x, 0);
  // This street's centre line runs along x = 0, so the middle of the lane lies half a lane width
  // from it.
  EXPECT_NEAR(north.x, city.Settings().laneWidth / 2, 1e-4);
  EXPECT_TRUE(city.OnRoad(north.x, north.z));
  // Half a pitch along is the middle of the block, away from the cross streets, whose road could
  // otherwise cover the point.
  EXPECT_FALSE(city.OnRoad(city.RoadWidth() / 2 + 1.0f, city.Pitch() * 0.5f)) << "the sidewalk is not road";
}

TEST(CityLayout, BuildingsStayOffRoadsAndSidewalksAndParksHaveNone) {
  CityLayout city = ShippedCity();
  std::vector<Rect2> paved = city.RoadRects();
  for (const Rect2& s : city.SidewalkRects()) paved.push_back(s);
  auto buildings = city.Buildings();
  ASSERT_FALSE(buildings.empty());
  for (const BuildingLot& b : buildings) {
    // The plot is given by centre and full size, so half the size goes to each side: centre 10 and
    // size 4 span 8 to 12. The order is minX, minZ, maxX, maxZ.
    Rect2 foot{b.center.x - b.size.x / 2, b.center.z - b.size.z / 2, b.center.x + b.size.x / 2, b.center.z + b.size.z / 2};
    for (const Rect2& p : paved) ASSERT_FALSE(Overlap(foot, p)) << "building at " << b.center.x << "," << b.center.z;
    EXPECT_FALSE(city.IsPark(b.block[0], b.block[1]));
    EXPECT_GE(b.size.y, city.Settings().buildingHeightMin);
  }
  // A second city made from the same settings has to place as many buildings.
  EXPECT_EQ(CityLayout(city.Settings()).Buildings().size(), buildings.size()) << "same seed, same city";
}

TEST(CityLayout, ShortestPathGoesStraightWhenItCan) {
  CityLayout city(CitySettings{});
  // The last argument is the crossing the bus came from. Coming from {0, 0} to {0, 1} it heads
  // along +z, which settles the choice among equally short paths.
  auto path = city.ShortestPath({0, 1}, {2, 3}, GridNode{0, 0});
  // Two crossings along i and two along j make four steps, so five crossings with both ends
  // counted.
  ASSERT_EQ(path.size(), 5u);
  EXPECT_EQ(path[1], (GridNode{0, 2})) << "keeps heading north first";
  EXPECT_EQ(path.back(), (GridNode{2, 3}));
}

TEST(CityLayout, SettingsErrorsNameTheFileAndTheField) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  // Six columns of crossings leave five blocks, 0 to 4, which puts park [5,1] outside. The "six"
  // case lacks most other fields too, so a wrong type in `columns` has to be reported ahead of
  // them.
  const Case cases[] = {
      {"not json", "city.json: not valid JSON"},
      {"[1,2]", "top level must be an object"},
      {R"({"rows":6,"blockSize":56,"laneWidth":5,"sidewalkWidth":3,"buildingHeightMin":8,"buildingHeightMax":30,"seed":1})", "'columns': is missing"},
      {R"({"columns":6,"rows":6,"blockSize":56,"laneWidth":12,"sidewalkWidth":3,"buildingHeightMin":8,"buildingHeightMax":30,"seed":1})", "'laneWidth': must be a number from 3 to 8, not 12"},
      {R"({"columns":6,"rows":6,"blockSize":56,"laneWidth":5,"sidewalkWidth":3,"buildingHeightMin":40,"buildingHeightMax":30,"seed":1})", "'buildingHeightMin'"},
      {R"({"columns":6,"rows":6,"blockSize":56,"laneWidth":5,"sidewalkWidth":3,"buildingHeightMin":8,"buildingHeightMax":30,"seed":1,"parks":[[5,1]]})", "'parks[0]': names a block outside the city"},
      {R"({"columns":"six","rows":6})", "'columns': must be a whole number"},
      {R"({"columns":6,"rows":6,"blockSize":56,"laneWidth":5,"sidewalkWidth":3,"buildingHeightMin":8,"buildingHeightMax":30,"seed":1,"park":[[1,1]]})", "'park': is not a field of this file"},
      {R"({"columns":6,"rows":6,"blockSize":56,"laneWidth":5,"sidewalkWidth":3,"buildingHeightMin":8,"buildingHeightMax":30,"seed":1,"parks":{}})", "'parks': must be a list of [column, row] blocks"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(CityLayout::ParseSettings(c.json, "city.json", error)) << c.json;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

TEST(MissionCatalog, ShippedMissionsLoadAndEachRouteIsConnected) {
  CityLayout city = ShippedCity();
  std::string error;
  auto data = MissionCatalog::Parse(*ContentData::Read("missions.json"), "missions.json", city, error);
  ASSERT_TRUE(data) << error;
  ASSERT_EQ(data->missions.size(), 15u);
  size_t previousLength = 0;
  for (size_t k = 0; k < data->missions.size(); ++k) {
    const MissionPlan& m = data->missions[k];
    auto nodes = MissionCatalog::RouteNodes(*data, m, city);
    ASSERT_GE(nodes.size(), 2u);
    for (size_t n = 1; n < nodes.size(); ++n) {
      // Neighbouring crossings differ by one step along one axis. A repeated crossing gives 0 and
      // a diagonal gives 2, and both fail.
      EXPECT_EQ(std::abs(nodes[n].i - nodes[n - 1].i) + std::abs(nodes[n].j - nodes[n - 1].j), 1) << "mission " << k;
    }
    EXPECT_EQ(nodes.back(), m.finish.to);
    EXPECT_FALSE(m.briefing.empty());
    // From the eleventh mission on, a route may be at most one crossing shorter than the longest
    // so far: after 12, a route of 11 passes and one of 10 does not.
    if (k >= 10) {
      EXPECT_GE(nodes.size() + 1, previousLength) << "later missions are not shorter";
    }
    // Keeps the longest length so far, the first ten missions included, so one short route does
    // not lower the bar for the next.
    previousLength = std::max(previousLength, nodes.size());
  }
}

TEST(MissionCatalog, BadMissionFilesAreRefusedWithTheField) {
  CityLayout city(CitySettings{});
  // Builds a file of fifteen missions: the given one and fourteen sound ones. The count is then
  // right, and a refusal can come from the first mission alone.
  auto missions = [](const std::string& first) {
    std::string list = first;
    for (int i = 1; i < 15; ++i) {
      list += R"(,{"name":"m","briefing":"b","stop":[[0,1],[0,2],0.5],"finish":[[0,3],[0,4],0.5],"pedestrians":4,"props":1,"cones":0})";
    }
    return R"({"depot":{"street":[[0,0],[0,1],0.3]},"missions":[)" + list + "]}";
  };
  struct Case {
    std::string json;
    const char* fragment;
  };
  // In the U-turn case the stop's street runs from [0,2] to [0,3] while the finish's runs from
  // [0,2] back to [0,1], so the bus would have to turn round. The last case has an unknown depot
  // field and no missions at all; the depot has to be the one reported.
  const Case cases[] = {
      {missions(R"({"name":"m","briefing":"b","stop":[[0,1],[0,3],0.5],"finish":[[0,3],[0,4],0.5],"pedestrians":4,"props":1,"cones":0})"),
       "'missions[0].stop': must join two neighbouring crossings"},
      {missions(R"({"name":"m","briefing":"b","stop":[[0,1],[0,2],0.8],"finish":[[0,3],[0,4],0.5],"pedestrians":4,"props":1,"cones":0})"),
       "'missions[0].stop': position must be from 0.25 to 0.75"},
      {missions(R"({"name":"m","briefing":"b","stop":[[0,2],[0,3],0.5],"finish":[[0,2],[0,1],0.5],"pedestrians":4,"props":1,"cones":0})"),
       "needs a U-turn"},
      {missions(R"({"name":"m","briefing":"b","stop":[[0,1],[0,2],0.5],"finish":[[0,3],[0,4],0.5],"pedestrians":-1,"props":1,"cones":0})"),
       "'missions[0].pedestrians'"},
      {R"({"depot":{"street":[[0,0],[0,1],0.3]},"missions":[]})", "must hold 15 missions, not 0"},
      {missions(R"({"name":"m","briefing":"b","stop":[[0,1],[0,2],0.5],"finish":[[0,3],[0,4],0.5],"pedestrians":4,"props":1,"cones":0,"Parking":[[0,2],[0,3],0.5]})"),
       "'missions[0].Parking': is not a field of this file"},
      {R"({"depot":{"street":[[0,0],[0,1],0.3],"lane":1},"missions":[]})", "'depot.lane': is not a field of this file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(MissionCatalog::Parse(c.json, "missions.json", city, error));
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}
