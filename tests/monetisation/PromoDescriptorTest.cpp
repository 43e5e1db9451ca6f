#include "monetisation/PromoDescriptor.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/Debug.h"

namespace {
std::string Apps(int count) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    list.push_back({{"AppTitle", "A" + n}, {"IconUrl", "http://x/" + n + ".png"}, {"Id", "id" + n}});
  }
  return list.dump();
}
}  // namespace

TEST(PromoDescriptorParse, VersionReadsAsAWholeNumberOrZero) {
  struct Case {
    const char* version;  // the JSON value, or nullptr for a missing key
    int expected;
  };
  const Case cases[] = {
      {"6", 6},         {"\"7\"", 7},      {"-2", -2},        {"3.5", 0},     {"5.0", 5},
      {"\"3.5\"", 0},   {"\" 7\"", 0},     {"\"7x\"", 0},     {"2147483647", 2147483647},
      {"2147483648", 0}, {"-2147483649", 0}, {"1e40", 0},     {"true", 0},    {"null", 0},
      {"[1]", 0},       {"{}", 0},         {nullptr, 0},
  };
  for (const Case& c : cases) {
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
  ASSERT_EQ(d->AppsCount, 3);
  ASSERT_EQ(d->Items.size(), 3u);
  EXPECT_EQ(d->Items[0].AppTitle, "Bus");
  EXPECT_EQ(d->Items[0].IconUrl, "https://x/0.png");
  EXPECT_EQ(d->Items[0].Id, "com.a");
  EXPECT_EQ(d->Items[1].AppTitle, std::nullopt);
  EXPECT_EQ(d->Items[1].IconUrl, "https://x/1.png");
  EXPECT_EQ(d->Items[1].Id, std::nullopt) << "a number is not a package id";
  EXPECT_EQ(d->Items[2].IconUrl, std::nullopt);
}

TEST(PromoDescriptorParse, AMissingOrMalformedListReadsAsNoApps) {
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
  EXPECT_EQ(d->Items.back().Id, "id63");
  EXPECT_TRUE(log.ContainsError("MoreAppsPage: descriptor lists 100 apps; only the first 64 are used"));
  log.Clear();
  EXPECT_EQ(PromoDescriptor::Parse(R"({"AppsList-Android":)" + Apps(64) + "}", "T: ")->AppsCount, 64);
  EXPECT_EQ(log.CountErrors(), 0);
}
