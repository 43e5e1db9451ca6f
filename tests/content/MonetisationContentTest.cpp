// The monetisation's designer data and scene builders: the data file, the promotions of the
// main menu and the advert mediation of the splash with its house advert.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "content/MonetisationData.h"
#include "content/PromotionWidgets.h"
#include "monetisation/AdsManager.h"
#include "monetisation/MoreAppsHandler.h"
#include "monetisation/NativeAdsHandler.h"
#include "monetisation/PromotionFixture.h"
#include "monetisation/SelfCrossPromotionHandler.h"
#include "platform/AudioListener.h"
#include "platform/Button.h"
#include "platform/Debug.h"
#include "platform/SceneManager.h"
#include "platform/Text.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/HouseAdvert.h"
#include "platform/ads/PrimaryVideoNetwork.h"

namespace {

// The smallest text the cases below start from; on its own it must parse, which the end of the
// faults test checks. The cases find their pieces by exact text, spacing included, so a change
// here has to be made in their patterns too.
const char* kGood = R"({
  "adverts": {"primaryGameId": "g", "secondaryAppId": "a", "secondaryPlacementId": "p",
              "houseAdvertSeconds": 2, "houseAdvertHeadlines": ["Play!"], "interstitialAfterMissions": 1,
              "interstitialGapSeconds": 180, "rateUsAfterMissions": 1},
  "promotions": {"crossPromoUrl": "https://x/c.json", "nativeAdsUrl": "https://x/n.json",
                 "moreAppsUrl": "http://x/m.json", "storeDetailsUrl": "https://store/details?id=",
                 "logOn": false, "builtInApps": [{"name": "Ferry", "id": "com.f", "color": [0.1, 0.2, 0.3]}]}
})";

// Gives a copy of kGood with the first occurrence of one piece replaced, so that a case differs
// from good data in a single place. A pattern that no longer matches is named by the expectation
// before replace throws std::out_of_range on npos.
std::string With(const std::string& from, const std::string& to) {
  std::string text = kGood;
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

}  // namespace

TEST(MonetisationDataFile, TheShippedFileLoads) {
  const MonetisationData* data = MonetisationData::Get();
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->adverts.primaryGameId.empty());
  // Searching backwards from position 0 can match at the very start or not at all, so a result of
  // 0 means the address begins with https.
  EXPECT_EQ(data->promotions.crossPromoUrl.rfind("https://", 0), 0u);
  EXPECT_FALSE(data->promotions.builtInApps.empty());
}

// Each case is matched as a part of the error, so the message may say more than the case lists.
// What is pinned is the path to the field, down to array places such as builtInApps[0].color[1]
// for the 2 in [0.1, 2, 0.3].
TEST(MonetisationDataFile, FaultsNameTheFileTheFieldAndWhatIsWrong) {
  struct Case {
    std::string text;
    const char* error;
  };
  // The first two texts fail as a whole: an array is valid JSON of the wrong kind, a lone brace is
  // not JSON. The rest break one field of kGood, as with 99 seconds against a range that ends at
  // 60. Renaming promotions also takes the real section away, yet the error has to name the
  // unknown field.
  const Case cases[] = {
      {"[1]", "monetisation.json: the top level must be an object"},
      {"{", "monetisation.json: not valid JSON"},
      {With(R"("adverts": {"primaryGameId": "g",)", R"("adverts": {)"), "field 'adverts.primaryGameId': is missing"},
      {With("\"houseAdvertSeconds\": 2", "\"houseAdvertSeconds\": 99"), "field 'adverts.houseAdvertSeconds': must be a number from 0 to 60"},
      {With("[\"Play!\"]", "[]"), "field 'adverts.houseAdvertHeadlines': must hold at least 1"},
      {With("\"interstitialGapSeconds\": 180", "\"interstitialGapSeconds\": -1"),
       "field 'adverts.interstitialGapSeconds': must be a number from 0 to 3600"},
      {With("\"interstitialAfterMissions\": 1,", ""), "field 'adverts.interstitialAfterMissions': is missing"},
      {With("\"rateUsAfterMissions\": 1", "\"rateUsAfterMissions\": 1.5"), "field 'adverts.rateUsAfterMissions'"},
      {With("https://x/c.json", "ftp://x/c.json"), "field 'promotions.crossPromoUrl': must be an http or https address, not 'ftp://x/c.json'"},
      {With("\"logOn\": false", "\"logOn\": 0"), "field 'promotions.logOn': must be true or false"},
      {With("[0.1, 0.2, 0.3]", "[0.1, 2, 0.3]"), "field 'promotions.builtInApps[0].color[1]': must be a number from 0 to 1"},
      {With("{\"name\": \"Ferry\", \"id\": \"com.f\", \"color\": [0.1, 0.2, 0.3]}", "7"), "field 'promotions.builtInApps[0]': must be an object"},
      {With("\"promotions\": {", "\"promotionz\": {"), "field 'promotionz': is not a field of this file"},
      {With("\"logOn\": false", "\"logOn\": false, \"logOff\": true"), "field 'promotions.logOff': is not a field of this file"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so that a message left by an earlier one cannot satisfy this
    // one.
    std::string error;
    EXPECT_FALSE(MonetisationData::Parse(c.text, error)) << c.error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  // The counterpart of the cases: if the unchanged text did not parse, they could all be failing
  // for a reason of its own.
  std::optional<MonetisationData> good = MonetisationData::Parse(kGood, error);
  ASSERT_TRUE(good) << error;
  EXPECT_FLOAT_EQ(good->promotions.builtInApps.at(0).color.g, 0.2f);
}

TEST(MonetisationDataFile, APromoBaseGivesTheThreeDescriptorAddresses) {
  // The base comes with and without its closing slash, and both must give the same addresses, with
  // neither a doubled nor a missing slash before the file name.
  for (const char* base : {"http://127.0.0.1:8080/promo/", "http://127.0.0.1:8080/promo"}) {
    MonetisationData data;
    data.UsePromoBase(base);
    EXPECT_EQ(data.promotions.crossPromoUrl, "http://127.0.0.1:8080/promo/cross-promo.json");
    EXPECT_EQ(data.promotions.nativeAdsUrl, "http://127.0.0.1:8080/promo/native-ads.json");
    EXPECT_EQ(data.promotions.moreAppsUrl, "http://127.0.0.1:8080/promo/more-apps.json");
  }
}

using MenuPromotions = PromotionTest;

TEST_F(MenuPromotions, TheMenusPromotionsFetchAllThreeDescriptorsFromThePromoBase) {
  for (const char* path : {"/promo/cross-promo.json", "/promo/native-ads.json", "/promo/more-apps.json"}) {
    server_.Serve(path, Descriptor(1, {{"Ferry", "com.maker.ferry", 77}}));
  }
  // The base outlives the menu it is set for, so it is cleared as soon as the promotions are
  // built, or a later test would inherit it. The downloads run after the clearing and still reach
  // the test server, so the build itself must take the base.
  PromotionWidgets::SetPromoBase(server_.Url("/promo/"));
  Canvas& menu = UiFactory::MakeCanvas("MenuCanvas");
  PromotionWidgets::BuildPromotions(menu);
  PromotionWidgets::SetPromoBase("");
  // The hit counts, the files and the tile below depend on finished downloads, so nothing is
  // checked before everything has settled.
  ASSERT_TRUE(Settle());
  for (const char* path : {"/promo/cross-promo.json", "/promo/native-ads.json", "/promo/more-apps.json"}) {
    EXPECT_EQ(server_.Hits(path), 1) << path;
  }
  // The vectors are compared in order, here alphabetical. Each of the three handlers leaves its
  // descriptor and one icon, numbered 0 because its descriptor lists a single app.
  EXPECT_EQ(Files(), (std::vector<std::string>{"Corvane_MoreApps.json", "Corvane_NativeAds.json",
                                               "Corvane_SelfCrossPromo.json", "MoreAppIcon_0.png", "NativeAds_0.png",
                                               "SelfCrossPromo_0.png"}));
  GameObject* tile = GameObject::Find("PromotionTile");
  ASSERT_NE(tile, nullptr);
  EXPECT_TRUE(tile->GetComponent<Button>()->Press());
  EXPECT_EQ(Application::OpenedUrls().back(), "https://play.google.com/store/apps/details?id=com.maker.ferry");
  GameObject* moreApps = GameObject::Find("MoreAppsButton");
  ASSERT_NE(moreApps, nullptr) << "shown: the page lists the built-in apps and the downloaded one";
  moreApps->GetComponent<Button>()->Press();
  EXPECT_NE(GameObject::Find("MoreAppsPanel"), nullptr) << "the button opens the page";
}

// Scenes and helpers for the advert tests. The state of the networks, the volume and the log echo
// is shared by the whole process, so the constructor and destructor set it around each test, even
// one that stops halfway.
class SplashAdverts : public EngineTest {
 protected:
  SplashAdverts() {
    AdNetworks::Reset();
    Debug::SetEchoToStderr(false);
    // The first scene builds the manager and the second is empty, so an advert or a manager found
    // after loading the second must have come over from the first.
    SceneManager::Register("AdvertsSplash", [](SceneBuild&) { PromotionWidgets::BuildAdsManager(); });
    SceneManager::Register("AdvertsNext", [](SceneBuild&) {});
  }
  // The splash's manager, its cap lifted: these tests are about the advert itself.
  AdsManager& Uncapped() {
    // The splash has to be loaded before this is called, since the instance is dereferenced at
    // once.
    AdsManager& ads = *AdsManager::instance;
    ads.InterstitialAfterMissions = 0;
    ads.InterstitialGapSeconds = 0;
    return ads;
  }
  ~SplashAdverts() override {
    // A test that stops while an advert is showing would otherwise leave the following tests at
    // volume 0.
    AudioListener::SetVolume(1.0f);
    AdNetworks::Reset();
    Debug::SetEchoToStderr(true);
  }
};

TEST_F(SplashAdverts, TheSplashsManagerOutlivesLoadsAndALaterSplashAddsNone) {
  ASSERT_TRUE(SceneManager::LoadScene("AdvertsSplash"));
  Frames(1);
  AdsManager* first = AdsManager::instance.Get();
  ASSERT_NE(first, nullptr);
  // Belonging to the persistent scene is what carries the manager through the loads below.
  EXPECT_EQ(&first->GetGameObject().GetScene(), &engine().PersistentScene());
  EXPECT_EQ(first->PrimaryAdsID, MonetisationData::Get()->adverts.primaryGameId);
  ASSERT_TRUE(SceneManager::LoadScene("AdvertsNext"));
  // Runs the splash's builder a second time while the first manager is still alive. The same
  // pointer and a count of one show that the old manager stayed and no second one remains beside
  // it.
  ASSERT_TRUE(SceneManager::LoadScene("AdvertsSplash"));
  Frames(1);
  EXPECT_EQ(AdsManager::instance.Get(), first);
  EXPECT_EQ(Object::FindObjectsOfType<AdsManager>().size(), 1u);
}

TEST_F(SplashAdverts, AShownAdvertCoversTheSceneLoadQuietsTheGameAndClosesAfterItsCountdown) {
  ASSERT_TRUE(SceneManager::LoadScene("AdvertsSplash"));
  Frames(1);
  // A volume other than full, so that putting back the player's 0.8 can be told from merely
  // resetting it to 1.
  AudioListener::SetVolume(0.8f);
  PrimaryVideoNetwork::SetReady("video", true);
  Uncapped().ShowVideoAds();
  GameObject* cover = GameObject::Find("HouseAdvertCover");
  ASSERT_NE(cover, nullptr);
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.0f);
  // Taken once the advert is up and compared for exact equality ten frames later, so even a single
  // frame of game time would fail the test.
  const double gameTime = Time::GameTime();
  // With the scale back at 1, a pause made through the time scale alone would be undone here; the
  // advert has to hold the game still by other means.
  Time::SetTimeScale(1);  // what the scene loader does after asking for the advert
  auto load = SceneManager::LoadSceneAsync("AdvertsNext");
  Frames(10);
  EXPECT_EQ(Time::GameTime(), gameTime) << "the game under the advert stands still";
  ASSERT_TRUE(load->IsDone());
  ASSERT_NE(GameObject::Find("HouseAdvertCover"), nullptr) << "the advert lies over the loaded scene";
  GameObject* close = GameObject::Find("HouseAdvertClose");
  EXPECT_EQ(close, nullptr) << "no close button during the countdown";
  const float seconds = MonetisationData::Get()->adverts.houseAdvertSeconds;
  // The countdown has to pass while game time stands still, so it cannot be measured in game time.
  Seconds(seconds);
  close = GameObject::Find("HouseAdvertClose");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(AdNetworks::IsShowing());
  // The cover, the volume and the showing state are checked with no frame in between, so closing
  // has to take effect within the press. Game time needs the one frame further down to move.
  close->GetComponent<Button>()->Press();
  EXPECT_EQ(GameObject::Find("HouseAdvertCover"), nullptr);
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.8f);
  EXPECT_FALSE(AdNetworks::IsShowing());
  Frames(1);
  EXPECT_GT(Time::GameTime(), gameTime) << "and runs on once it is closed";
}

TEST_F(SplashAdverts, TheHouseAdvertSaysTheDesignersHeadlinesInTurnAndARewardedOneSaysHowToEarnIt) {
  ASSERT_TRUE(SceneManager::LoadScene("AdvertsSplash"));
  Frames(1);
  const std::vector<std::string>& headlines = MonetisationData::Get()->adverts.houseAdvertHeadlines;
  // The loop reads headlines 0 and 1, so a shorter list would be read past its end.
  ASSERT_GE(headlines.size(), 2u);
  struct Shown {
    const char* placement;
    bool rewarded;
  };
  // The order matters, because both kinds of advert draw on one sequence of headlines: the plain
  // one shows headline 0, then the rewarded one shows headline 1 with the reward line added.
  const Shown adverts[] = {{"video", false}, {"rewardedVideo", true}};
  for (size_t i = 0; i < std::size(adverts); ++i) {
    PrimaryVideoNetwork::SetReady(adverts[i].placement, true);
    if (adverts[i].rewarded) {
      Uncapped().ShowRewardedVideoAds();
    } else {
      Uncapped().ShowVideoAds();
    }
    ASSERT_TRUE(AdNetworks::IsShowing()) << adverts[i].placement;
    const GameObject* headline = GameObject::Find("HouseAdvertHeadline");
    ASSERT_NE(headline, nullptr);
    const std::string reward = "\nWatch to the end for your reward.";
    EXPECT_EQ(headline->GetComponent<Text>()->text, headlines[i] + (adverts[i].rewarded ? reward : ""))
        << adverts[i].placement;
    // The close button appears only after the countdown, so it is waited out before the press.
    Seconds(MonetisationData::Get()->adverts.houseAdvertSeconds);
    GameObject::Find("HouseAdvertClose")->GetComponent<Button>()->Press();
    // Gives the callbacks of the closed advert time to arrive before the next one is asked for.
    Frames(2 * AdNetworks::kCallbackFrames);
  }
}

TEST_F(SplashAdverts, WithoutHouseAdvertsAShownAdvertEndsByItself) {
  // The choice is made while the splash builds its manager, so it is switched off before the load
  // and back on right after it, which keeps it from later tests.
  PromotionWidgets::SetHouseAdverts(false);
  ASSERT_TRUE(SceneManager::LoadScene("AdvertsSplash"));
  PromotionWidgets::SetHouseAdverts(true);
  Frames(1);
  PrimaryVideoNetwork::SetReady("video", true);
  Uncapped().ShowVideoAds();
  EXPECT_TRUE(AdNetworks::IsShowing());
  Frames(2 * AdNetworks::kCallbackFrames);
  EXPECT_FALSE(AdNetworks::IsShowing()) << "nobody has to close it";
  EXPECT_EQ(GameObject::Find("HouseAdvertCover"), nullptr);
}

class PromotionTile : public PromotionTest {
 protected:
  // The menu's promotions with a tile descriptor listing one app whose icon the server gives
  // or not; whether the tile shows before and after the downloads.
  void Run(bool iconServed) {
    App ferry{"Ferry", "com.maker.ferry", 77};
    // Points the app at a path the server does not offer: the descriptor still arrives and lists
    // the app, and just its icon fails.
    if (!iconServed) ferry.iconUrl = server_.Url("/no-such-icon.png");
    server_.Serve("/promo/native-ads.json", Descriptor(1, {ferry}));
    PromotionWidgets::SetPromoBase(server_.Url("/promo/"));
    Canvas& menu = UiFactory::MakeCanvas("MenuCanvas");
    PromotionWidgets::BuildPromotions(menu);
    PromotionWidgets::SetPromoBase("");
    Frames(1);
    EXPECT_EQ(GameObject::Find("PromotionTile"), nullptr) << "no icon yet: no blank tile";
    ASSERT_TRUE(Settle());
    GameObject* tile = GameObject::Find("PromotionTile");
    // One check for both runs: the tile must be there when the icon was served and absent when it
    // was not. The press below makes sense for the first alone.
    ASSERT_EQ(tile != nullptr, iconServed);
    if (tile) {
      EXPECT_NE(tile->GetComponentInChildren<Image>()->sprite, nullptr);
      EXPECT_TRUE(tile->GetComponent<Button>()->Press());
      EXPECT_EQ(Application::OpenedUrls().back(), "https://play.google.com/store/apps/details?id=com.maker.ferry");
    }
  }
};

TEST_F(PromotionTile, ShowsOnceItsIconHasCome) { Run(true); }
TEST_F(PromotionTile, StaysHiddenWhileItsIconNeverComes) { Run(false); }
