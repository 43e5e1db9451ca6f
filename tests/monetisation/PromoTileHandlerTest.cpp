// The promotion window (and, through the same code, the promotion tile) against the test's
// HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "PromotionFixture.h"
#include "monetisation/MoreAppsHandler.h"
#include "monetisation/NativeAdsHandler.h"
#include "monetisation/SelfCrossPromotionHandler.h"
#include "platform/Debug.h"

namespace {

using Lines = std::vector<std::string>;
// The capital C sorts before the S of the icon names, so expected file lists put this name first
// to match the sorted Files().
const std::string kCache = "Corvane_SelfCrossPromo.json";
// The number is the app's position in the descriptor's list, not anything of the app itself. When
// the list changes, the same file name comes to stand for another app.
std::string Icon(int i) { return "SelfCrossPromo_" + std::to_string(i) + ".png"; }

// Every record as "E text" or "I text".
Lines Logged(const LogCapture& log) {
  // Any level other than Error is written as "I", so the expected lists tell errors apart from
  // everything else and nothing finer.
  Lines out;
  for (const LogRecord& r : log.Records()) out.push_back((r.level == LogLevel::Error ? "E " : "I ") + r.text);
  return out;
}

// Adds an "earlier run" to the shared fixture: tests seed the data folder first, then serve a
// descriptor, make the tile and let it settle. The seeding has to come before the first frame,
// since the handler looks for its cache as it starts.
class PromotionWindow : public PromotionTest {
 protected:
  // Cached descriptor of `version` with `apps`, and their icons, as an earlier run left them.
  void Cache(int version, const std::vector<App>& apps) {
    // Descriptor() also puts each app's icon on the server. A later count of zero hits therefore
    // shows that the handler did not ask, not that the icon could not be had.
    Write(kCache, Descriptor(version, apps));
    for (std::size_t i = 0; i < apps.size(); ++i) Write(Icon(static_cast<int>(i)), IconPng(apps[i].shade));
  }
  // Maps names to whole contents, so comparing two snapshots catches an added, deleted or altered
  // file. A file rewritten with the same bytes goes unnoticed.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : Files()) files[name] = Read(name);
    return files;
  }
  std::string Url() const { return server_.Url("/cross-promo.json"); }
};

// The second id holds spaces and an ampersand, so a store address built without encoding would
// differ from the expected one. The three shades differ so that an icon's first byte tells which
// app it belongs to.
const std::vector<PromotionTest::App> kThree = {
    {"Harbour Ferry", "com.maker.ferry", 10}, {"Night Taxi", "com.maker.taxi & co", 20}, {"Tractor", "com.maker.tractor", 30}};

}  // namespace

// Follows one run from an empty folder to a filled cache, then makes the tile again to show that
// the cache serves it.
TEST_F(PromotionWindow, AFirstLoadCachesTheDescriptorAndEveryIconAndShowsOneApp) {
  const std::string text = Descriptor(5, kThree);
  server_.Serve("/cross-promo.json", text);
  LogCapture log;
  auto& window = MakeTile<SelfCrossPromotionHandler>(Url());
  ASSERT_TRUE(Settle());

  EXPECT_EQ(Files(), (Lines{kCache, Icon(0), Icon(1), Icon(2)}));
  EXPECT_EQ(Read(kCache), text) << "the descriptor is cached exactly as received";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(Icon(i)), IconPng(kThree[static_cast<std::size_t>(i)].shade));
  // A space becomes %20 and an ampersand %26. Left as it is, the ampersand would end the id
  // parameter and begin another.
  const std::map<std::string, std::string> encoded = {{"com.maker.ferry", "com.maker.ferry"},
                                                      {"com.maker.taxi & co", "com.maker.taxi%20%26%20co"},
                                                      {"com.maker.tractor", "com.maker.tractor"}};
  // The test does not predict the choice but looks up whichever app was picked. A negative index
  // turns into a huge size_t, and at() then throws instead of reading outside the list.
  const App& chosen = kThree.at(static_cast<std::size_t>(window.ChosenIndex()));
  EXPECT_EQ(window.ChosenId(), chosen.id);
  EXPECT_EQ(ShownShade(), chosen.shade) << "the image shows the chosen app's icon";
  EXPECT_EQ(PressPlay(), Lines{store_ + encoded.at(chosen.id)});
  // The whole log is compared in order, so an unexpected error or an extra line fails here. The
  // OpenURL line comes from the PressPlay() call above, which therefore has to stay before this
  // check.
  EXPECT_EQ(Logged(log), (Lines{"I SelfCrossPromo: data path: " + (dir_ / kCache).string(),
                                "I SelfCrossPromo: Descriptor downloaded", "I SelfCrossPromo: First time file load",
                                "I OpenURL: " + store_ + encoded.at(chosen.id)}));

  // The scene again in the same run: the cache alone, no download.
  Object::Destroy(window.GetGameObject());
  // Gives the destroyed tile a frame to go before its successor is made.
  Frames(1);
  MakeTile<SelfCrossPromotionHandler>(Url());
  ASSERT_TRUE(Settle());
  // The counts are still those of the first tile, because ResetUpdateCheck() is not called in
  // between. With a call to it, the second tile would download the descriptor again.
  EXPECT_EQ(server_.Hits("/cross-promo.json"), 1);
  EXPECT_EQ(server_.Hits(IconPath(10)), 1);
  EXPECT_NE(ShownShade(), -1);
}

// Runs one tile per failure in the same folder. Since no case may leave a file, the next one again
// starts without a cache.
TEST_F(PromotionWindow, DownloadsThatFailLeaveNoFileTheScenesPictureAndAPlayButtonThatDoesNothing) {
  struct Case {
    const char* name;
    std::function<void(LocalHttpServer&)> serve;
    // Matched as prefixes, which leaves room for wording after them that comes from the network or
    // JSON code. The number of lines must match exactly.
    Lines lines;  // the start of each error line, in order
    // Looked for in the first error line only, to tell apart failures that share the same prefix.
    const char* fragment;
  };
  // Each body is chosen to reach one particular check. The oversized one is 1048577 bytes, a
  // single byte over the cap, while the million brackets and their short prefix stay below
  // 1048576, so the nesting limit is what refuses them and not the size limit.
  const Case cases[] = {
      {"server down", [](LocalHttpServer&) {}, {"SelfCrossPromo: WWW error: "}, "onnect"},
      {"missing", [](LocalHttpServer& s) { s.Remove("/cross-promo.json"); },
       {"SelfCrossPromo: WWW error: HTTP 404"}, "404"},
      {"over the size cap", [](LocalHttpServer& s) { s.Serve("/cross-promo.json", std::string((1u << 20) + 1, ' ')); },
       {"SelfCrossPromo: WWW error: "}, "larger than the 1048576 bytes allowed"},
      {"slow server", [](LocalHttpServer& s) { s.ServeSlowly("/cross-promo.json", std::chrono::seconds(4), "{}"); },
       {"SelfCrossPromo: WWW error: "}, "timed out"},
      {"redirect to another scheme",
       [](LocalHttpServer& s) { s.Redirect("/cross-promo.json", "ftp://127.0.0.1/cross-promo.json"); },
       {"SelfCrossPromo: WWW error: redirect refused"}, "only http and https"},
      {"not JSON", [](LocalHttpServer& s) { s.Serve("/cross-promo.json", "<html>hello</html>"); },
       {"SelfCrossPromo: Json parse error", "SelfCrossPromo: Error parsing downloaded descriptor file"}, ""},
      {"wrong top level", [](LocalHttpServer& s) { s.Serve("/cross-promo.json", R"([{"Version":9}])"); },
       {"SelfCrossPromo: Json parse error", "SelfCrossPromo: Error parsing downloaded descriptor file"}, ""},
      {"a NUL byte after a descriptor",
       [](LocalHttpServer& s) {
         // The NUL is appended as a char because a string built from one literal would end there.
         // The text before it is a complete descriptor, so a parser that stopped at the NUL would
         // accept version 1 and cache it.
         s.Serve("/cross-promo.json", std::string(R"({"Version":1})") + '\0' + R"({"AppsList-Android":[{}]})");
       },
       {"SelfCrossPromo: Json parse error: the text holds a NUL byte",
        "SelfCrossPromo: Error parsing downloaded descriptor file"},
       ""},
      {"lists nested a million deep",
       [](LocalHttpServer& s) { s.Serve("/cross-promo.json", R"({"Version":1,"x":)" + std::string(1000000, '[')); },
       {"SelfCrossPromo: Json parse error: nested deeper than 32 levels",
        "SelfCrossPromo: Error parsing downloaded descriptor file"},
       ""},
  };
  for (const Case& c : cases) {
    c.serve(server_);
    // The check counts for the whole process, so each pass clears it to have its tile start as in
    // a new run.
    SelfCrossPromotionHandler::ResetUpdateCheck();
    LogCapture log;
    // Port 1 stands for an address where nothing listens, since the fixture's own server is
    // running throughout. The fragment "onnect" fits the word with either a capital or a small
    // first letter.
    const std::string url = std::string(c.name) == "server down" ? "http://127.0.0.1:1/cross-promo.json" : Url();
    auto& window = MakeTile<SelfCrossPromotionHandler>(url, false);
    // Far below the slow server's 4 seconds, so that case ends by timeout and quickly. It is set
    // before Settle() runs the first frame, while the tile has not yet had a frame to download in.
    window.descriptorLimits.totalTimeoutMs = 400;
    ASSERT_TRUE(Settle()) << c.name;
    // An ASSERT, because the loop below indexes the records by the expected lines and would run
    // past the end if there were fewer.
    ASSERT_EQ(log.Records().size(), c.lines.size()) << c.name << ": only error lines, logOn being clear";
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(log.Records()[i].level, LogLevel::Error) << c.name;
      // rfind with position 0 can match only at the start, which makes it a prefix test. The same
      // form is used throughout these tests.
      EXPECT_EQ(log.Records()[i].text.rfind(c.lines[i], 0), 0u) << c.name << ": " << log.Records()[i].text;
    }
    EXPECT_NE(log.Records()[0].text.find(c.fragment), std::string::npos) << c.name << ": " << log.Records()[0].text;
    EXPECT_TRUE(Files().empty()) << c.name;
    EXPECT_EQ(image_->sprite, initialSprite_) << c.name;
    EXPECT_TRUE(PressPlay().empty()) << c.name;
    Object::Destroy(window.GetGameObject());
    Frames(1);
  }
}

// Nothing is served at the address, so the download fails and no cache appears. The second start
// asks again even though the update check is not reset; the hits add up over the test, hence 1 and
// then 2.
TEST_F(PromotionWindow, WithoutACacheEveryStartDownloadsAgain) {
  for (int start = 1; start <= 2; ++start) {
    auto& window = MakeTile<SelfCrossPromotionHandler>(Url());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server_.Hits("/cross-promo.json"), start);
    Object::Destroy(window.GetGameObject());
    Frames(1);
  }
}

TEST_F(PromotionWindow, ADownloadedVersionThatIsNotNewerChangesNoFile) {
  // Version 5 equals the cached one and 4 is older; neither may replace it.
  for (int served : {5, 4}) {
    // The fixture is built once per test, not per pass, so the folder is emptied by hand to keep
    // one pass's files out of the next.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Cache(5, {{"Ferry", "com.maker.ferry", 40}, {"Taxi", "com.maker.taxi", 41}});
    // The other app's icon can be fetched as well, so taking this descriptor by mistake would
    // really change the files and show up in the snapshot.
    server_.Serve("/cross-promo.json", Descriptor(served, {{"Other", "com.maker.other", 99}}));
    const auto before = Snapshot();
    SelfCrossPromotionHandler::ResetUpdateCheck();
    LogCapture log;
    auto& window = MakeTile<SelfCrossPromotionHandler>(Url());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(log.ContainsInfo("SelfCrossPromo: Downloaded version is not new.")) << served;
    EXPECT_EQ(Snapshot(), before) << served;
    // Either cached app may be the one chosen, so both shades are accepted.
    EXPECT_TRUE(ShownShade() == 40 || ShownShade() == 41) << "filled from the cache";
    EXPECT_EQ(server_.Hits(IconPath(40)), 0) << "cached icons are not fetched";
    Object::Destroy(window.GetGameObject());
    Frames(1);
  }
}

// Six cached apps shrink to four. Icons 0 to 3 keep their file names but belong to other apps now,
// so the old files must be overwritten and not taken as already present.
TEST_F(PromotionWindow, ANewerVersionReplacesTheCacheDeletesSurplusIconsAndRefetchesTheRest) {
  Cache(5, {{"a", "com.a", 1}, {"b", "com.b", 2}, {"c", "com.c", 3}, {"d", "com.d", 4}, {"e", "com.e", 5}, {"f", "com.f", 6}});
  const std::vector<App> fresh = {{"w", "com.w", 11}, {"x", "com.x", 12}, {"y", "com.y", 13}, {"z", "com.z", 14}};
  const std::string text = Descriptor(6, fresh);
  server_.Serve("/cross-promo.json", text);
  auto& window = MakeTile<SelfCrossPromotionHandler>(Url());
  ASSERT_TRUE(Settle());

  EXPECT_EQ(Files(), (Lines{kCache, Icon(0), Icon(1), Icon(2), Icon(3)})) << "icons 4 and 5 are deleted";
  EXPECT_EQ(Read(kCache), text);
  for (int i = 0; i < 4; ++i) {
    // App i has shade 11 + i, so icon 3 must hold shade 14 where the cache had 4. One hit each
    // shows that no icon was fetched twice.
    EXPECT_EQ(Read(Icon(i)), IconPng(static_cast<std::uint8_t>(11 + i)));
    EXPECT_EQ(server_.Hits(IconPath(static_cast<std::uint8_t>(11 + i))), 1);
  }
  ASSERT_EQ(window.Descriptor()->Version, 6);
  const App& chosen = fresh.at(static_cast<std::size_t>(window.ChosenIndex()));
  EXPECT_EQ(ShownShade(), chosen.shade);
  // The whole list of opened addresses is compared, so a listener left on the button from the
  // cached list would show up as a second entry.
  EXPECT_EQ(PressPlay(), Lines{store_ + chosen.id}) << "one press opens one store page, the latest choice's";
}

// Puts one good icon and five bad ones into a single new descriptor, which shows that one failure
// does not stop the icons after it.
TEST_F(PromotionWindow, AnIconThatCannotBeHadKeepsTheOlderFileOfItsIndex) {
  struct Case {
    const char* why;
    // An empty string is a marker for this test alone: the loop further down removes the key from
    // the JSON for such a row.
    std::optional<std::string> iconUrl;  // none: the server's good icon
    std::string error;                   // the WWW error line's start; empty: no error
  };
  server_.Serve("/garbage.png", "GIF89a not a png at all");
  server_.Serve("/huge.png", std::string((2u << 20) + 1, 'x'));
  // A row's position is part of the expected text: "icon 2" is the third row and "app 5" the
  // sixth, both counted from 0. Moving or inserting a row means changing those messages too.
  const Case cases[] = {
      {"a good icon", std::nullopt, ""},
      {"a missing icon", server_.Url("/missing.png"), "SelfCrossPromo: WWW error: HTTP 404"},
      {"bytes that are not a PNG", server_.Url("/garbage.png"), "SelfCrossPromo: WWW error: icon 2 is not a usable PNG: "},
      {"an icon over its 2 MiB cap", server_.Url("/huge.png"),
       "SelfCrossPromo: WWW error: the response is larger than the 2097152 bytes allowed"},
      {"an address that is not http or https", std::string("ftp://127.0.0.1/icon.png"),
       "SelfCrossPromo: WWW error: refused 'ftp://127.0.0.1/icon.png': only http and https addresses are fetched"},
      {"no IconUrl at all", std::string(), "SelfCrossPromo: WWW error: app 5 has no IconUrl"},
  };
  std::vector<App> cached, served;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Old icons have shades from 100 and new ones from 50, so the shade in a file tells which of
    // the two lists it came from.
    cached.push_back({"old", "com.old" + std::to_string(i), static_cast<std::uint8_t>(100 + i)});
    served.push_back({"new", "com.new" + std::to_string(i), static_cast<std::uint8_t>(50 + i), cases[i].iconUrl});
  }
  Cache(5, cached);
  // Descriptor() puts an IconUrl on every app, so the text is parsed again and the key erased to
  // get an app without one.
  nlohmann::json text = nlohmann::json::parse(Descriptor(6, served));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].iconUrl && cases[i].iconUrl->empty()) text["AppsList-Android"][i].erase("IconUrl");
  }
  server_.Serve("/cross-promo.json", text.dump());
  LogCapture log;
  MakeTile<SelfCrossPromotionHandler>(Url(), false);
  ASSERT_TRUE(Settle());

  Lines expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const bool fails = !c.error.empty();
    // Row 0 succeeds and must hold shade 50. Row 1 fails and must still hold the old shade, 101.
    EXPECT_EQ(Read(Icon(static_cast<int>(i))), IconPng(static_cast<std::uint8_t>(fails ? 100 + i : 50 + i))) << c.why;
    // Each failure logs its cause and then the general line, in list order, so five failing rows
    // make ten lines.
    if (fails) expected.insert(expected.end(), {"E " + c.error, "E SelfCrossPromo: Failded to load image"});
  }
  const Lines logged = Logged(log);
  ASSERT_EQ(logged.size(), expected.size());
  for (std::size_t i = 0; i < logged.size(); ++i) EXPECT_EQ(logged[i].rfind(expected[i], 0), 0u) << logged[i];
}

// With a single app in the list the choice is certain. The image is hidden by deactivating its
// object, while the play button is a separate object and goes on working.
TEST_F(PromotionWindow, ThisGamesOwnAppHidesTheImageButItsStorePageStillOpens) {
  server_.Serve("/cross-promo.json", Descriptor(1, {{"City Bus", Application::Identifier(), 70}}));
  MakeTile<SelfCrossPromotionHandler>(Url());
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(image_->GetGameObject().ActiveSelf());
  EXPECT_EQ(PressPlay(), Lines{store_ + Application::Identifier()});
}

TEST_F(PromotionWindow, ACacheThatDoesNotParseIsReplacedByTheNextGoodDownload) {
  // Cut off inside the list, so the text does not parse. The version 4 in it is higher than the 2
  // served below, so the download would be turned down if that number still counted.
  Write(kCache, "{\"Version\": 4, \"AppsList-Android\": [");
  Write(Icon(0), IconPng(99));  // left by whatever list that file once held
  const std::string text = Descriptor(2, kThree);
  server_.Serve("/cross-promo.json", text);
  LogCapture log;
  MakeTile<SelfCrossPromotionHandler>(Url());
  ASSERT_TRUE(Settle());
  const Lines logged = Logged(log);
  // Only the first three lines are pinned, in order. The ASSERT keeps the indexing below within
  // the list.
  ASSERT_GE(logged.size(), 3u);
  EXPECT_EQ(logged[0], "E SelfCrossPromo: Json parse error");
  EXPECT_EQ(logged[1], "E SelfCrossPromo: desciptor is NULL");
  EXPECT_EQ(logged[2].rfind("I SelfCrossPromo: data path: ", 0), 0u);
  EXPECT_EQ(Read(kCache), text);
  EXPECT_EQ(Read(Icon(0)), IconPng(kThree[0].shade)) << "the icons beside a bad cache are fetched again";
  EXPECT_NE(ShownShade(), -1);
}

// Tries the limit from both sides: exactly 1048576 bytes is read as usual, and one byte more is
// treated as if no cache existed.
TEST_F(PromotionWindow, ACachedDescriptorLargerThanADownloadMayBeCountsAsNoneUnread) {
  const std::size_t cap = PromotionHandler::DescriptorLimits().maxBytes;
  const std::vector<App> served = {{"Fresh", "com.maker.fresh", 90}};
  for (const std::size_t size : {cap, cap + 1}) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // A good descriptor of the same version as the server's, padded out to `size` bytes.
    std::string cached = Descriptor(5, {{"Cached", "com.maker.cached", 80}});
    // Spaces after the closing brace are valid JSON, so the padding changes the length and nothing
    // else.
    cached.append(size - cached.size(), ' ');
    Write(kCache, cached);
    Write(Icon(0), IconPng(80));
    server_.Serve("/cross-promo.json", Descriptor(5, served));
    SelfCrossPromotionHandler::ResetUpdateCheck();
    LogCapture log;
    auto& window = MakeTile<SelfCrossPromotionHandler>(Url(), false);
    ASSERT_TRUE(Settle()) << size;
    if (size == cap) {
      EXPECT_EQ(log.CountErrors(), 0) << size;
      EXPECT_EQ(ShownShade(), 80) << "a cache of the largest size allowed is used";
      // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both megabyte-long texts when
      // they differ.
      EXPECT_TRUE(Read(kCache) == cached);
    } else {
      ASSERT_EQ(log.Records().size(), 1u) << size;
      EXPECT_EQ(log.Records()[0].text, "SelfCrossPromo: cached descriptor counts as none: 1048577 bytes, more than "
                                       "the 1048576 a download may be");
      // The oversized cache holds version 5 as well, so a version comparison would have kept it.
      // That the download wins shows the cached version was not considered.
      EXPECT_EQ(Read(kCache), Descriptor(5, served)) << "as with no cache, the download is cached whatever its version";
      EXPECT_EQ(ShownShade(), 90) << "and its icons are fetched again";
      EXPECT_EQ(window.ChosenId(), "com.maker.fresh");
    }
    Object::Destroy(window.GetGameObject());
    Frames(1);
  }
}

TEST_F(PromotionWindow, ACachedIconThatDoesNotDecodeLeavesThePictureAsItWas) {
  Cache(5, {{"a", "com.a", 60}});
  // The eight signature bytes are right but no chunk follows, so the file passes for a PNG until
  // it is decoded. As the served version equals the cached one, the icon is not fetched again and
  // stays broken.
  Write(Icon(0), "\x89PNG\r\n\x1a\n but then nothing of an image");
  server_.Serve("/cross-promo.json", Descriptor(5, {{"a", "com.a", 60}}));
  LogCapture log;
  auto& window = MakeTile<SelfCrossPromotionHandler>(Url(), false);
  ASSERT_TRUE(Settle());
  // An app is still chosen when its icon cannot be shown, and the store address depends on that
  // choice alone.
  EXPECT_EQ(window.ChosenId(), "com.a");
  EXPECT_EQ(image_->sprite, initialSprite_) << "no sprite from a file that does not decode";
  EXPECT_TRUE(image_->GetGameObject().ActiveSelf());
  EXPECT_TRUE(log.ContainsError("SelfCrossPromo: cannot use icon '" + (dir_ / Icon(0)).string() + "': "));
  EXPECT_EQ(PressPlay(), Lines{store_ + "com.a"}) << "the play button still leads to the app";
}

// An empty list is still a good descriptor and gets cached, but with no app to choose the tile
// keeps its picture and its button has no listener.
TEST_F(PromotionWindow, AnEmptyListChangesNothingAndAHugeOneIsCutToSixtyFour) {
  server_.Serve("/cross-promo.json", Descriptor(1, {}));
  MakeTile<SelfCrossPromotionHandler>(Url());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Files(), Lines{kCache});
  EXPECT_EQ(image_->sprite, initialSprite_);
  EXPECT_TRUE(image_->GetGameObject().ActiveSelf());
  EXPECT_TRUE(PressPlay().empty());
  EXPECT_EQ(play_->onClick.ListenerCount(), 0);

  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  std::vector<App> many;
  // App i gets shade i, so the number in an icon's address is also its place in the list. That is
  // what lets the hit counts below test the cut.
  for (int i = 0; i < 70; ++i) many.push_back({"app", "com.app" + std::to_string(i), static_cast<std::uint8_t>(i)});
  server_.Serve("/cross-promo.json", Descriptor(1, many));
  SelfCrossPromotionHandler::ResetUpdateCheck();
  LogCapture log;
  MakeTile<SelfCrossPromotionHandler>(Url());
  // Allows more time than the default 10 seconds, as this pass downloads 64 icons.
  ASSERT_TRUE(Settle(30));
  // One descriptor and 64 icons. Index 63 is the last app kept and 64 the first one dropped.
  EXPECT_EQ(Files().size(), 65u);
  EXPECT_EQ(server_.Hits(IconPath(63)), 1);
  EXPECT_EQ(server_.Hits(IconPath(64)), 0);
  EXPECT_TRUE(log.ContainsError("SelfCrossPromo: descriptor lists 70 apps; only the first 64 are used"));
}

TEST_F(PromotionWindow, VersionTextsAndFractionsAreReadAsTheDescriptorRulesSay) {
  struct Case {
    const char* version;  // as written in the downloaded descriptor; nullptr: no "Version"
    bool replaces;        // over a cached version 5
  };
  // All are set against a cached version 5. A number inside a string counts like a plain one, so
  // "7" replaces the cache, while 3.5, a word or no version at all does not come out as newer.
  const Case cases[] = {{"\"7\"", true}, {"6", true}, {"3.5", false}, {"\"abc\"", false}, {nullptr, false}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Cache(5, {{"a", "com.a", 1}});
    // Written by hand because Descriptor() can only give an integer version. The icon address
    // works since Cache() above has just served shade 1.
    const std::string apps = "[{\"AppTitle\":\"n\",\"IconUrl\":\"" + server_.Url(IconPath(1)) + "\",\"Id\":\"com.n\"}]";
    const std::string text = c.version ? "{\"Version\":" + std::string(c.version) + ",\"AppsList-Android\":" + apps + "}"
                                       : "{\"AppsList-Android\":" + apps + "}";
    server_.Serve("/cross-promo.json", text);
    SelfCrossPromotionHandler::ResetUpdateCheck();
    auto& window = MakeTile<SelfCrossPromotionHandler>(Url());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Read(kCache) == text, c.replaces) << text;
    Object::Destroy(window.GetGameObject());
    Frames(1);
  }
}

// The three scripts run one after another in one folder without a reset in between, so a shared
// file name or a shared update check would show up in the second or third pass.
TEST_F(PromotionWindow, EachScriptKeepsToItsOwnFilesPrefixAndUpdateCheck) {
  struct Case {
    const char* path;
    std::string cache;
    std::string icon;
    std::string prefix;
  };
  const Case cases[] = {
      {"/cross-promo.json", "Corvane_SelfCrossPromo.json", "SelfCrossPromo_0.png", "SelfCrossPromo: "},
      {"/native-ads.json", "Corvane_NativeAds.json", "NativeAds_0.png", "NativeAds: "},
      {"/more-apps.json", "Corvane_MoreApps.json", "MoreAppIcon_0.png", "MoreAppsPage: "},
  };
  // Grows by two names per pass, to six at the end. It shows both what a script adds and that it
  // leaves the other scripts' files in place.
  std::vector<std::string> expectedFiles;
  for (const Case& c : cases) {
    server_.Serve(c.path, Descriptor(1, {{"Ferry", "com.maker.ferry", 9}}));
    LogCapture log;
    const std::string url = server_.Url(c.path);
    // The log prefix also picks which script to build. The more-apps page needs MakePage(), as it
    // has a list and not a single image.
    if (c.prefix == "SelfCrossPromo: ") MakeTile<SelfCrossPromotionHandler>(url);
    if (c.prefix == "NativeAds: ") MakeTile<NativeAdsHandler>(url);
    if (c.prefix == "MoreAppsPage: ") MakePage(url, std::nullopt);
    ASSERT_TRUE(Settle()) << c.prefix;
    expectedFiles.insert(expectedFiles.end(), {c.cache, c.icon});
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(Files(), expectedFiles) << c.prefix;
    EXPECT_EQ(server_.Hits(c.path), 1) << "another script's check does not count for " << c.prefix;
    EXPECT_TRUE(log.ContainsInfo(c.prefix + "First time file load"));
    for (const LogRecord& r : log.Records()) {
      if (r.text.rfind("OpenURL", 0) == 0) continue;
      EXPECT_EQ(r.text.rfind(c.prefix, 0), 0u) << r.text;
    }
  }
}
