// The designer data of the menus: the links file and the mission map file.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "content/ContentData.h"
#include "content/MenuLinks.h"
#include "content/MissionMapData.h"
#include "platform/Debug.h"

namespace {

using nlohmann::json;

// Checks the two menu data files through their parsers: the shipped text must be accepted, and a
// copy with one fault must be refused with a message that names the file and the field. Both fault
// tables work alike: read the file afresh, spoil one value, write the document back to text, parse
// it and look for the expected piece of the message. The mission map must also cover 15 missions,
// in pages and in lists with an entry for each mission, and the last test shows that those lists
// may run longer.
json Shipped(std::string_view name) { return json::parse(*ContentData::Read(name)); }

}  // namespace

TEST(MenuLinks, TheShippedLinksAreWebAddressesAndTheStorePageTakesAPackageId) {
  std::string error;
  auto links = MenuLinksData::Parse(*ContentData::Read(MenuLinksData::FileName), MenuLinksData::FileName, error);
  ASSERT_TRUE(links) << error;
  for (const std::string* url : {&links->PrivacyPolicyURL, &links->TermsAndConditionsURL, &links->PlaystoreAccountURL,
                                 &links->StoreDetailsURL}) {
    EXPECT_TRUE(MenuLinksData::IsWebAddress(*url)) << *url;
  }
  // The package id is put straight after the '=', so the address has to stop there.
  EXPECT_TRUE(links->StoreDetailsURL.ends_with("/store/apps/details?id="));
}

TEST(MenuLinks, BadLinksAreRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    const char* error;
  };
  const Case cases[] = {
      {"another scheme", [](json& d) { d["PrivacyPolicyURL"] = "ftp://example.com/p"; },
       "menu_links.json: field 'PrivacyPolicyURL': must be an http or https address"},
      {"a script", [](json& d) { d["TermsAndConditionsURL"] = "javascript:alert(1)"; },
       "field 'TermsAndConditionsURL': must be an http or https"},
      {"no host", [](json& d) { d["PlaystoreAccountURL"] = "https:///apps"; }, "field 'PlaystoreAccountURL'"},
      {"a space", [](json& d) { d["PrivacyPolicyURL"] = "https://example.com/a b"; }, "field 'PrivacyPolicyURL'"},
      {"missing", [](json& d) { d.erase("TermsAndConditionsURL"); }, "field 'TermsAndConditionsURL': is missing"},
      {"not a text", [](json& d) { d["PlaystoreAccountURL"] = 3; }, "field 'PlaystoreAccountURL': must be a text"},
      {"a store page without the id", [](json& d) { d["StoreDetailsURL"] = "https://play.example.com/store/apps"; },
       "field 'StoreDetailsURL': must end in '/store/apps/details?id='"},
      {"a misspelt field", [](json& d) { d["PrivacyPolicyUrl"] = "https://example.com"; },
       "field 'PrivacyPolicyUrl': is not a field of this file"},
  };
  for (const Case& c : cases) {
    json doc = Shipped(MenuLinksData::FileName);
    c.spoil(doc);
    std::string error;
    EXPECT_FALSE(MenuLinksData::Parse(doc.dump(), "menu_links.json", error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
  std::string error;
  // The text breaks off after the colon. Broken JSON must come back as a refusal with a message,
  // not as an exception, and as there is no field to name the whole message is compared.
  EXPECT_FALSE(MenuLinksData::Parse("{ \"PrivacyPolicyURL\": ", "menu_links.json", error));
  EXPECT_EQ(error, "menu_links.json: not valid JSON");
}

TEST(MissionMapFile, TheShippedMapIsFivePagesOfThreeWithEverythingForEachMission) {
  std::string error;
  auto map = MissionMapFile::Parse(*ContentData::Read(MissionMapFile::FileName), MissionMapFile::FileName, error);
  ASSERT_TRUE(map) << error;
  EXPECT_EQ(map->group, 3);
  // Five pages of three make the 15 missions that the lists below are measured against.
  ASSERT_EQ(map->pages.size(), 5u);
  for (const MissionMapPage& p : map->pages) EXPECT_EQ(p.missions, 3);
  // At least 15 rather than exactly 15, since spare entries are allowed.
  EXPECT_GE(map->labels.size(), 15u);
  EXPECT_GE(map->markers.size(), 15u);
  EXPECT_GE(map->stars.size(), 15u);
  // A finished mission must not look like a locked one.
  EXPECT_NE(map->completed.sprite, map->locked.sprite);
}

TEST(MissionMapFile, BadMapsAreRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    const char* error;
  };
  // The counts follow from the shipped 5 pages of 3: without page 4 there are 4 x 3 = 12 missions,
  // and with a sixth page 6 x 3 = 18. Taking one label or marker away leaves 14 for 15. The three
  // stars put in place of the list are each within 1 to 3, so its length is the only fault. The
  // pin at 700, 0 is a proper point, so it fails on its place and not on its form.
  const Case cases[] = {
      {"a page size of 0", [](json& d) { d["group"] = 0; },
       "mission_map.json: field 'group': must be a whole number from 1 to 15, not 0"},
      {"a page of four", [](json& d) { d["pages"][2]["missions"] = 4; },
       "field 'pages[2].missions': holds 4 missions, but every page must hold group (3)"},
      {"four pages", [](json& d) { d["pages"].erase(4); }, "field 'pages': 4 pages of 3 hold 12 missions; the map needs 15"},
      {"six pages", [](json& d) { d["pages"].push_back(d["pages"][0]); }, "6 pages of 3 hold 18 missions"},
      {"labels short of the missions", [](json& d) { d["labels"].erase(14); },
       "field 'labels': holds 14 entries for 15 missions"},
      {"markers short of the missions", [](json& d) { d["markers"].erase(0); },
       "field 'markers': holds 14 entries for 15 missions"},
      {"stars short of the missions", [](json& d) { d["stars"] = json::array({1, 2, 3}); },
       "field 'stars': holds 3 entries for 15 missions"},
      {"four stars", [](json& d) { d["stars"][6] = 4; }, "field 'stars[6]': must be a whole number from 1 to 3, not 4"},
      {"an empty label", [](json& d) { d["labels"][3] = ""; }, "field 'labels[3]': must be a text that is not empty"},
      {"a pin off its page", [](json& d) { d["markers"][9] = json::array({700, 0}); },
       "field 'markers[9]': lies off its page"},
      {"a pin that is not a point", [](json& d) { d["markers"][1] = json::array({1}); },
       "field 'markers[1]': must be an [x, y] point"},
      {"a colour above 1", [](json& d) { d["BlurTextColor"][0] = 1.5; }, "field 'BlurTextColor[0]': must be a number from 0 to 1"},
      {"a colour of three", [](json& d) { d["NonBlurTextColor"] = json::array({1, 1, 1}); },
       "field 'NonBlurTextColor': must hold 4 numbers, not 3"},
      {"a face missing", [](json& d) { d["faces"].erase("locked"); }, "field 'faces.locked': is missing (must be an object"},
      {"a face without a sprite", [](json& d) { d["faces"]["next"].erase("sprite"); },
       "field 'faces.next.sprite': is missing"},
      {"a misspelt field", [](json& d) { d["Group"] = 3; }, "field 'Group': is not a field of this file"},
  };
  for (const Case& c : cases) {
    json doc = Shipped(MissionMapFile::FileName);
    c.spoil(doc);
    std::string error;
    // The file name is passed in only to be put in front of the message; the text parsed is the
    // spoiled copy.
    EXPECT_FALSE(MissionMapFile::Parse(doc.dump(), "mission_map.json", error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

// Lists may be longer than the map but not shorter: 16 labels and 16 stars pass for 15 missions.
// The added values are valid in themselves, a label with text and a star count within 1 to 3, so
// the length is all that is tried.
TEST(MissionMapFile, LongerPerMissionListsAreAccepted) {
  json doc = Shipped(MissionMapFile::FileName);
  doc["labels"].push_back("SPARE");
  doc["stars"].push_back(2);
  std::string error;
  EXPECT_TRUE(MissionMapFile::Parse(doc.dump(), "mission_map.json", error)) << error;
}
