// The more-apps page against the test's HTTP server on 127.0.0.1.
#include "monetisation/MoreAppsHandler.h"

#include <gtest/gtest.h>

#include "PromotionFixture.h"
#include "monetisation/ItemLoader.h"
#include "monetisation/ItemView.h"
#include "monetisation/MoreAppsScrollController.h"
#include "platform/Debug.h"
#include "platform/image/PngWriter.h"

namespace {

using EntryList = std::vector<PromotionTest::Entry>;
using Lines = std::vector<std::string>;

// Fixture for the page tests. The built-in list names this game itself beside another app, so
// every test that shows it also checks that the game is left out. The last number of an entry
// marks its icon, and Entries() reads it back to tell which picture is shown.
class MoreAppsPage : public PromotionTest {
 protected:
  std::string Url() const { return server_.Url("/more-apps.json"); }
  bool ButtonShown() const { return pageButton_->GetGameObject().ActiveSelf(); }
  const std::vector<ItemElement> builtIn_ = {BuiltIn("City Bus", Application::Identifier(), 201),
                                             BuiltIn("Harbour Ferry", "com.maker.ferry", 202)};
};

}  // namespace

TEST_F(MoreAppsPage, OfflineTheBuiltInListShowsWithoutThisGameAndNothingIsCached) {
  LogCapture log;
  // Nothing is expected to listen on port 1, so the download fails on this machine without any
  // outside network.
  MoreAppsHandler& page = MakePage("http://127.0.0.1:1/more-apps.json", builtIn_, false);
  Frames(1);
  EXPECT_EQ(Entries(), (EntryList{{"Harbour Ferry", 202}}));
  EXPECT_TRUE(ButtonShown());
  // Index 0 is the ferry, second in the built-in list, because entries are counted after this game
  // has been left out.
  EXPECT_EQ(PressEntry(0), Lines{store_ + "com.maker.ferry"});
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log.CountErrors(), 1);
  EXPECT_TRUE(log.ContainsError("MoreAppsPage: WWW error: "));
  EXPECT_TRUE(Files().empty());
  EXPECT_NE(page.GetComponent<ItemLoader>(), nullptr);
  // The loader lives for a fixed time; the extra 0.05 s steps just past its end.
  Seconds(MoreAppsHandler::kItemLoaderLifeSeconds + 0.05);
  EXPECT_EQ(page.GetComponent<ItemLoader>(), nullptr) << "the built-in list is let go once taken";
}

TEST_F(MoreAppsPage, WithNoBuiltInAppsTheButtonWaitsForADownloadWithAnEntry) {
  server_.Serve("/more-apps.json", Descriptor(1, {}));
  MakePage(Url(), std::vector<ItemElement>{});
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(ButtonShown()) << "an empty download adds nothing";

  // The second half starts afresh: the update check is reset for the whole class and the folder
  // emptied, so nothing saved in the first half can fill the next page.
  MoreAppsHandler::ResetUpdateCheck();
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  server_.Serve("/more-apps.json", Descriptor(2, {{"Ferry", "com.maker.ferry", 5}}));
  // Here there is no built-in list at all, where the first half had an empty one. The button must
  // stay hidden in both until an entry exists.
  MakePage(Url(), std::nullopt);
  Frames(1);
  EXPECT_FALSE(ButtonShown());
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(ButtonShown());
  EXPECT_EQ(Entries(), (EntryList{{"Ferry", 5}}));
}

TEST_F(MoreAppsPage, ADownloadedListReplacesTheBuiltInOneInDescriptorOrderWithoutThisGame) {
  server_.Serve("/more-apps.json", Descriptor(3, {{"Ferry", "com.maker.ferry", 11},
                                                  {"City Bus", Application::Identifier(), 12},
                                                  {"Taxi", "com.maker.taxi", 13}}));
  MakePage(Url(), builtIn_);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Entries(), (EntryList{{"Ferry", 11}, {"Taxi", 13}}));
  EXPECT_EQ(list_->ItemCount(), 2);
  // Taxi is third in the descriptor but second on the page, so a press has to follow the shown
  // entry and not the descriptor's index.
  EXPECT_EQ(PressEntry(1), Lines{store_ + "com.maker.taxi"});
  for (Transform* entry : fitter_->GetTransform().Children()) {
    EXPECT_EQ(entry->LocalScale(), Vector3::One());
  }
  // Icon files are numbered by place in the descriptor. This game's icon is cached as number 1
  // although it gets no entry, which gives three icons for two entries.
  EXPECT_EQ(Files(), (Lines{"Corvane_MoreApps.json", "MoreAppIcon_0.png", "MoreAppIcon_1.png", "MoreAppIcon_2.png"}));
}

TEST_F(MoreAppsPage, AnAppWhoseIconFailsGetsNoEntryAndTheListClearsAtTheFirstThatWorks) {
  server_.Serve("/more-apps.json", Descriptor(3, {{"Ferry", "com.maker.ferry", 21, server_.Url("/gone.png")},
                                                  {"Taxi", "com.maker.taxi", 22},
                                                  {"Tractor", "com.maker.tractor", 23}}));
  MakePage(Url(), builtIn_);
  Frames(1);
  ASSERT_EQ(Entries().size(), 1u);
  // Run until the first icon has failed: the built-in entry is still there.
  ASSERT_TRUE(RunFramesUntil(engine(), [&] { return server_.Hits("/gone.png") == 1; }));
  EXPECT_EQ(Entries(), (EntryList{{"Harbour Ferry", 202}}));
  ASSERT_TRUE(Settle());
  // Taxi's icon is the first to work and clears the built-in entry. Tractor's must then be added
  // without clearing again, or Taxi would be lost.
  EXPECT_EQ(Entries(), (EntryList{{"Taxi", 22}, {"Tractor", 23}}));
}

TEST_F(MoreAppsPage, WhenEveryIconOfAnUpdateFailsTheListKeepsItsEntries) {
  // Clearing waits for a working icon, so with two failures out of two the old entry is never
  // removed.
  server_.Serve("/more-apps.json", Descriptor(3, {{"Ferry", "com.maker.ferry", 31, server_.Url("/gone.png")},
                                                  {"Taxi", "com.maker.taxi", 32, server_.Url("/gone-too.png")}}));
  LogCapture log;
  MakePage(Url(), builtIn_, false);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Entries(), (EntryList{{"Harbour Ferry", 202}}));
  EXPECT_TRUE(ButtonShown());
  EXPECT_EQ(log.CountErrors(), 4) << "a WWW error and a failed image for each app";
}

TEST_F(MoreAppsPage, TheCachedListFillsThePageAtStartAndTheListScrollsWithinItsEntries) {
  std::vector<App> apps;
  for (int i = 0; i < 6; ++i) apps.push_back({"App" + std::to_string(i), "com.maker.a" + std::to_string(i), static_cast<std::uint8_t>(40 + i)});
  // The descriptor and all six icons are on disk before the page is made, each icon with its own
  // shade from 40 to 45, so a mixed-up file would show in the entries.
  Write("Corvane_MoreApps.json", Descriptor(4, apps));
  for (int i = 0; i < 6; ++i) Write("MoreAppIcon_" + std::to_string(i) + ".png", IconPng(static_cast<std::uint8_t>(40 + i)));
  server_.Serve("/more-apps.json", Descriptor(4, apps));  // not newer: nothing changes
  MakePage(Url(), builtIn_);
  Frames(1);
  ASSERT_EQ(Entries().size(), 6u) << "cached icons need no download";
  EXPECT_EQ(Entries().front(), (Entry{"App0", 40}));
  ASSERT_TRUE(Settle());
  // The icon's address was never requested, neither at the start nor after the update check found
  // the same version.
  EXPECT_EQ(server_.Hits(IconPath(40)), 0);

  // Six entries of 100 in a viewport of 300: the list moves between 0 and 300.
  list_->ScrollBy(1000);
  EXPECT_FLOAT_EQ(list_->ScrollOffset(), 300);
  // From 300, moving back 120 gives 180; moving back 1000 more would be negative and stops at 0.
  list_->ScrollBy(-120);
  EXPECT_FLOAT_EQ(list_->ScrollOffset(), 180);
  list_->ScrollBy(-1000);
  EXPECT_FLOAT_EQ(list_->ScrollOffset(), 0);
  // Six entries of 100 each; less the viewport's 300, this leaves the scroll range of 300.
  EXPECT_FLOAT_EQ(fitter_->Size().y, 600);
  // The list counts as empty at once, but destroyed objects leave the hierarchy later, so the
  // child count is read only after a frame.
  list_->ClearList();
  EXPECT_EQ(list_->ItemCount(), 0);
  EXPECT_TRUE(Entries().empty());
  Frames(1);
  EXPECT_EQ(fitter_->GetTransform().ChildCount(), 0);
  EXPECT_FALSE(fitter_->GetGameObject().IsDestroying()) << "the container stays";
}

TEST_F(MoreAppsPage, SixtyFourHugeIconsAreHeldScaledDownAndOnlyAsManyAsThePageMayHold) {
  // One 1024 x 1024 picture behind 64 addresses: small to send, 4 MiB each when decoded.
  Texture2D big;
  // 1024 * 1024 pixels of 4 bytes are 4194304 bytes. Every byte is 77, so the shade survives
  // scaling and can still be recognised in the entries.
  big.width = big.height = 1024;
  big.rgba.assign(1024u * 1024u * 4u, 77);
  std::vector<std::uint8_t> png;
  std::string error;
  ASSERT_TRUE(PngWriter::Encode(big, png, error)) << error;
  std::vector<App> apps;
  for (int i = 0; i < 64; ++i) {
    const std::string path = "/big-" + std::to_string(i) + ".png";
    server_.Serve(path, std::string(png.begin(), png.end()));
    apps.push_back({"App" + std::to_string(i), "com.maker.a" + std::to_string(i), 1, server_.Url(path)});
  }
  server_.Serve("/more-apps.json", Descriptor(1, apps));
  LogCapture log;
  MakePage(Url(), std::nullopt, false);
  ASSERT_TRUE(Settle(120));

  // Sixteen icons scaled to 512 x 512 fill the page's 16 MiB exactly; the other entries are
  // listed without an icon, all of them under one line.
  const std::size_t held = PromotionFiles::kMaxIconPixelBytes;
  // One icon held at 512 x 512 takes 512 * 512 * 4 = 1048576 bytes, and sixteen of them make
  // 16777216, the figure in the log line below.
  ASSERT_EQ(held * 16, MoreAppsHandler::kMaxPageIconBytes);
  EntryList expected;
  // Room goes to the first apps in descriptor order: 0 to 15 keep their icon, and 16 to 63 read as
  // -1, meaning none.
  for (int i = 0; i < 64; ++i) expected.push_back({"App" + std::to_string(i), i < 16 ? 77 : -1});
  EXPECT_EQ(Entries(), expected);
  std::size_t total = 0;
  for (Transform* entry : fitter_->GetTransform().Children()) {
    const auto& sprite = entry->GetGameObject().GetComponent<ItemView>()->icon->sprite;
    if (!sprite) continue;
    EXPECT_EQ(sprite->texture->width, 512);
    EXPECT_EQ(sprite->texture->height, 512);
    total += sprite->texture->rgba.size();
  }
  EXPECT_EQ(total, MoreAppsHandler::kMaxPageIconBytes);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].text,
            "MoreAppsPage: 48 apps listed without their icons: the page holds at most 16777216 bytes of icons");
  EXPECT_TRUE(ButtonShown());
  EXPECT_EQ(PressEntry(63), Lines{store_ + "com.maker.a63"}) << "an entry without its icon still leads to its app";
  // 64 icons and the descriptor. The limit applies to decoded pixels in memory, not to what is
  // saved.
  EXPECT_EQ(Files().size(), 65u) << "every icon is cached as sent";
  // App 40 is shown without an icon, yet its file equals the sent bytes, unscaled. Comparing
  // inside EXPECT_TRUE keeps binary data out of a failure message.
  EXPECT_TRUE(Read("MoreAppIcon_40.png") == std::string(png.begin(), png.end()));
}
