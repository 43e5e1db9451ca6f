// The checks every reader of a designer file shares.
#include "content/DataCheck.h"

#include <gtest/gtest.h>

#include <string>

TEST(DataCheck, ANoteIsAllowedAtTheTopOfAFileOnlyAndUnknownFieldsAreNamedWithTheirPath) {
  nlohmann::json doc;
  DataCheck top("x.json");
  EXPECT_TRUE(top.Parse(R"({"note": "for the designers", "room": {"width": 1}})", doc, {"room"})) << top.Error();

  DataCheck nested("x.json");
  // Parse checks the names at the top level alone, so the stray note inside `room` gets past it
  // and is reported when Object opens that field.
  ASSERT_TRUE(nested.Parse(R"({"room": {"width": 1, "note": "wide"}})", doc, {"room"}));
  EXPECT_EQ(nested.Object(doc, "room", "a width", {"width"}), nullptr);
  EXPECT_EQ(nested.Error(), "x.json: field 'room.note': is not a field of this file");

  DataCheck entry("x.json");
  ASSERT_TRUE(entry.Parse(R"({"boxes": [{"size": 1}, {"size": 2, "colour": 3}]})", doc, {"boxes"}));
  // The prefix goes in front of the path in errors: "hall." and "boxes[1]" and the field give
  // hall.boxes[1].colour.
  entry.SetPrefix("hall.");
  EXPECT_TRUE(entry.Entry(doc["boxes"][0], "boxes[0]", "a size", {"size"}));
  EXPECT_FALSE(entry.Entry(doc["boxes"][1], "boxes[1]", "a size", {"size"}));
  EXPECT_EQ(entry.Error(), "x.json: field 'hall.boxes[1].colour': is not a field of this file");
}
