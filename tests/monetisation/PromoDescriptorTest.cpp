/*
 * Checks how descriptor text becomes a version and a list of apps, and where parsing gives up. Odd
 * values inside a JSON object are tolerated and read as zero, none or an empty list, while text
 * that is no complete object, holds a NUL byte or nests too deep yields no descriptor and one
 * error line. The second argument of Parse is the prefix of that line, which lets each caller's
 * errors be told apart. Long inputs are generated by the two helpers, so the limits are tested at
 * their edges and far beyond.
 */
#include "monetisation/PromoDescriptor.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/Debug.h"

namespace {
// Builds a JSON list whose ids carry their index, "id0" onwards, so a test can tell which apps
// were kept.
std::string Apps(int count) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    list.push_back({{"AppTitle", "A" + n}, {"IconUrl", "http://x/" + n + ".png"}, {"Id", "id" + n}});
  }
  return list.dump();
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  // The final size is known, so it is reserved once; some callers repeat the text hundreds of
  // thousands of times.
  out.reserve(text.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += text;
  return out;
}
}  // namespace

TEST(PromoDescriptorParse, VersionReadsAsAWholeNumberOrZero) {
  struct Case {
    const char* version;  // the JSON value, or nullptr for a missing key
    int expected;
  };
  // A number counts when its value is whole, so 5.0 gives 5 and 3.5 gives 0. A string must be an
  // integer from end to end: "7" passes, " 7" and "7x" do not. 2147483648 is one above the int
  // range and gives 0, not a wrapped negative.
  const Case cases[] = {
      {"6", 6},         {"\"7\"", 7},      {"-2", -2},        {"3.5", 0},     {"5.0", 5},
      {"\"3.5\"", 0},   {"\" 7\"", 0},     {"\"7x\"", 0},     {"2147483647", 2147483647},
      {"2147483648", 0}, {"-2147483649", 0}, {"1e40", 0},     {"true", 0},    {"null", 0},
      {"[1]", 0},       {"{}", 0},         {nullptr, 0},
  };
  for (const Case& c : cases) {
    // A null version leaves the key out altogether, which must read the same as a value of the
    // wrong type.
    std::string json = c.version ? std::string(R"({"Version":)") + c.version + R"(,"AppsList-Android":[]})"
                                 : std::string(R"({"AppsList-Android":[]})");
    std::optional<PromoDescriptor> d = PromoDescriptor::Parse(json, "T: ");
    ASSERT_TRUE(d) << json;
    EXPECT_EQ(d->Version, c.expected) << json;
  }
}

TEST(PromoDescriptorParse, AppsComeInListOrderWithMissingOrOddKeysAsNone) {
  std::optional<PromoDescriptor> d = PromoDescriptor::Parse(
      R"({"Version":1,"Extra":true,"AppsList-iOS":[{"Id":"ios"}],"AppsList-Android":[
           {"AppTitle":"Bus","IconUrl":"https://x/0.png","Id":"com.a"},
           {"IconUrl":"https://x/1.png","Id":42,"appTitle":"wrong case"},
           7]})",
      "T: ");
  ASSERT_TRUE(d);
  // The bare 7 is no object but still takes a place, so later apps would keep their positions. The
  // iOS list is not counted.
  ASSERT_EQ(d->AppsCount, 3);
  ASSERT_EQ(d->Items.size(), 3u);
  EXPECT_EQ(d->Items[0].AppTitle, "Bus");
  EXPECT_EQ(d->Items[0].IconUrl, "https://x/0.png");
  EXPECT_EQ(d->Items[0].Id, "com.a");
  // Keys are matched by exact case, so "appTitle" does not fill the title.
  EXPECT_EQ(d->Items[1].AppTitle, std::nullopt);
  EXPECT_EQ(d->Items[1].IconUrl, "https://x/1.png");
  EXPECT_EQ(d->Items[1].Id, std::nullopt) << "a number is not a package id";
  EXPECT_EQ(d->Items[2].IconUrl, std::nullopt);
}

TEST(PromoDescriptorParse, AMissingOrMalformedListReadsAsNoApps) {
  // In the last text the key lacks its "-Android" ending, so its list is ignored. Version 3 is
  // still read in all four.
  for (const char* json : {R"({"Version":3})", R"({"Version":3,"AppsList-Android":{"a":1}})",
                           R"({"Version":3,"AppsList-Android":"none"})", R"({"Version":3,"AppsList":[{}]})"}) {
    std::optional<PromoDescriptor> d = PromoDescriptor::Parse(json, "T: ");
    ASSERT_TRUE(d) << json;
    EXPECT_EQ(d->AppsCount, 0) << json;
    EXPECT_TRUE(d->Items.empty()) << json;
    EXPECT_EQ(d->Version, 3) << json;
  }
}

TEST(PromoDescriptorParse, TextThatIsNotAJsonObjectFailsWithThePrefixedLine) {
  // The last text is well formed except for the byte 0xFF, which never occurs in UTF-8, so it is
  // refused as well.
  for (const char* json : {"", "not json", "[1,2]", "\"text\"", "42", R"({"Version":1)", "{\"a\":\"\xff\"}"}) {
    LogCapture log;
    EXPECT_FALSE(PromoDescriptor::Parse(json, "NativeAds: ")) << json;
    ASSERT_EQ(log.Records().size(), 1u) << json;
    EXPECT_EQ(log.Records()[0].text, "NativeAds: Json parse error");
    EXPECT_EQ(log.Records()[0].level, LogLevel::Error);
  }
}

TEST(PromoDescriptorParse, AtMostSixtyFourAppsAreTaken) {
  LogCapture log;
  std::optional<PromoDescriptor> d =
      PromoDescriptor::Parse(R"({"Version":1,"AppsList-Android":)" + Apps(100) + "}", "MoreAppsPage: ");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->AppsCount, 64);
  // The first 64 are kept, ids 0 to 63, and not the last ones.
  EXPECT_EQ(d->Items.back().Id, "id63");
  EXPECT_TRUE(log.ContainsError("MoreAppsPage: descriptor lists 100 apps; only the first 64 are used"));
  log.Clear();
  // Exactly 64 is within the limit and must not log the line about unused apps.
  EXPECT_EQ(PromoDescriptor::Parse(R"({"AppsList-Android":)" + Apps(64) + "}", "T: ")->AppsCount, 64);
  EXPECT_EQ(log.CountErrors(), 0);
}

TEST(PromoDescriptorParse, OfAKeyGivenTwiceTheLaterOneCountsEvenWhenItIsOfTheWrongType) {
  struct Case {
    const char* json;
    int version;
    std::vector<std::optional<std::string>> ids;  // of the apps, in order
    std::optional<std::string> firstTitle;
  };
  // The later value wins by position, not by fitness: "Version":[9] after 9 gives 0, and "Id":5
  // after "a" leaves no id. Keys inside "Other" belong to a nested object and do not count at the
  // top. A list standing where an app should be still counts as an app with nothing set.
  const Case cases[] = {
      {R"({"Version":2,"Version":"8"})", 8, {}, std::nullopt},
      {R"({"Version":9,"Version":[9]})", 0, {}, std::nullopt},
      {R"({"AppsList-Android":[{"Id":"a"}],"AppsList-Android":[{"Id":"b"},{"Id":"c"}]})", 0, {"b", "c"}, std::nullopt},
      {R"({"AppsList-Android":[{"Id":"a"}],"AppsList-Android":{"Id":"b"}})", 0, {}, std::nullopt},
      {R"({"AppsList-Android":[{"Id":"a","Id":5,"AppTitle":"x","AppTitle":"y"}]})", 0, {std::nullopt}, "y"},
      {R"({"AppsList-Android":[{"AppTitle":"x","AppTitle":{"AppTitle":"z"}},[{"Id":"in a list"}]]})", 0,
       {std::nullopt, std::nullopt}, std::nullopt},
      {R"({"Other":{"Version":4,"AppsList-Android":[{"Id":"deep"}]},"Version":1})", 1, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<PromoDescriptor> d = PromoDescriptor::Parse(c.json, "T: ");
    ASSERT_TRUE(d) << c.json;
    EXPECT_EQ(d->Version, c.version) << c.json;
    ASSERT_EQ(d->Items.size(), c.ids.size()) << c.json;
    EXPECT_EQ(d->AppsCount, static_cast<int>(c.ids.size())) << c.json;
    for (std::size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(d->Items[i].Id, c.ids[i]) << c.json;
    if (!d->Items.empty()) {
      EXPECT_EQ(d->Items[0].AppTitle, c.firstTitle) << c.json;
    }
  }
}

TEST(PromoDescriptorParse, TextHoldingANulByteOrNestedTooDeepIsRefusedWithOneLineSayingWhy) {
  // Made by length, because a NUL inside a C string literal would end the text there when it is
  // turned into a std::string.
  const std::string nul(1, '\0');
  const std::string megabyte(1u << 20, '[');  // a list of lists never closed
  // The object is one level and the lists supply the rest: nested(32) is the object around 31
  // lists, which is the deepest text accepted.
  auto nested = [](int levels) {  // `levels` in all, the top-level object included
    return "{\"a\":" + std::string(static_cast<std::size_t>(levels - 1), '[') +
           std::string(static_cast<std::size_t>(levels - 1), ']') + "}";
  };
  struct Case {
    std::string json;
    std::string line;  // after the prefix; empty: parsed
  };
  // A NUL is refused wherever it stands: between two objects, after a complete one or inside a
  // string. The million brackets give the depth line only within an object; on their own the text
  // is already wrong at its first character, as it is not an object.
  const Case cases[] = {
      {R"({"Version":1})" + nul + R"({"Version":9,"AppsList-Android":[{}]})",
       "Json parse error: the text holds a NUL byte"},
      {R"({"Version":1,"AppsList-Android":[]})" + nul, "Json parse error: the text holds a NUL byte"},
      {R"({"AppsList-Android":[{"Id":"com.a)" + nul + R"(b"}]})", "Json parse error: the text holds a NUL byte"},
      {nested(PromoDescriptor::kMaxDepth), ""},
      {nested(PromoDescriptor::kMaxDepth + 1), "Json parse error: nested deeper than 32 levels"},
      {R"({"Version":1,"x":)" + megabyte, "Json parse error: nested deeper than 32 levels"},
      {megabyte, "Json parse error"},
      {"{\"AppsList-Android\":[" + Repeat("{},", 350000), "Json parse error"},  // never closed
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::optional<PromoDescriptor> d = PromoDescriptor::Parse(c.json, "NativeAds: ");
    // Some texts are over a megabyte long, so failure messages quote only their first 60
    // characters.
    const std::string shown = c.json.substr(0, 60);
    EXPECT_EQ(d.has_value(), c.line.empty()) << shown;
    if (c.line.empty()) {
      EXPECT_TRUE(log.Records().empty()) << shown;
      continue;
    }
    ASSERT_EQ(log.Records().size(), 1u) << shown;
    EXPECT_EQ(log.Records()[0].text, "NativeAds: " + c.line) << shown;
    EXPECT_EQ(log.Records()[0].level, LogLevel::Error);
  }
}

TEST(PromoDescriptorParse, AVeryLongAppListKeepsSixtyFourAndCountsTheRest) {
  // One app and 199999 more make the 200000 in the log line. Each repeated app carries a nested
  // "Extra" value, which has to be skipped without upsetting the count.
  const std::string list = R"({"Id":"first"})" + Repeat(R"(,{"Id":"x","Extra":[1,{"a":2}]})", 199999);
  LogCapture log;
  std::optional<PromoDescriptor> d = PromoDescriptor::Parse(R"({"AppsList-Android":[)" + list + "]}", "T: ");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->AppsCount, 64);
  EXPECT_EQ(d->Items.front().Id, "first");
  EXPECT_TRUE(log.ContainsError("T: descriptor lists 200000 apps; only the first 64 are used"));
}
