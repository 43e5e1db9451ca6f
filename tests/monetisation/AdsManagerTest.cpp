/*
 * Exercises the advert manager and the two single-network scripts by comparing the calls they make
 * on the ad networks with the exact list expected. A typical test builds a manager, stocks the
 * networks through Ready, clears the call log, makes one request and reads AdNetworks::Calls(). It
 * then runs enough frames for the shown advert to close and its callback to arrive, and only
 * afterwards looks at the balance in the preference store. The networks, the preference store and
 * the manager's instance are shared by the whole process, so the order of stocking, clearing,
 * requesting and running frames matters in each test.
 */
#include "monetisation/AdsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "TestSupport.h"
#include "monetisation/PrimaryVideoAds.h"
#include "monetisation/SecondaryVideoAds.h"
#include "platform/Debug.h"
#include "platform/SceneManager.h"
#include "platform/Template.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/InterstitialNetwork.h"
#include "platform/ads/PrimaryVideoNetwork.h"
#include "platform/ads/SecondaryVideoNetwork.h"

namespace {

using Calls = std::vector<std::string>;
// Expected when a manager is enabled and again whenever the primary network is asked for an advert
// and has none: the answer to "not ready" is another Initialize.
const std::string kPrimaryInit = "primary.Initialize(game-7, testMode=false)";

// Network state is reached through class-wide calls and outlives a single test, so the fixture
// resets it at both ends: stock or calls left behind would change the exact lists compared here.
class AdMediation : public EngineTest {
 protected:
  AdMediation() {
    AdNetworks::Reset();
    Debug::SetEchoToStderr(false);
  }
  ~AdMediation() override {
    AdNetworks::Reset();
    Debug::SetEchoToStderr(true);
  }

  // Built through a template so the ids are set before the manager wakes.
  AdsManager& MakeManager(const std::string& name = "AdsManager") {
    // The lambda keeps its own copy of the name, so it does not depend on the caller's string.
    Template t("ads", [name]() -> GameObject& {
      GameObject& g = GameObject::Create(name);
      AdsManager& m = g.AddComponent<AdsManager>();
      m.PrimaryAdsID = "game-7";
      m.SecondaryAppId = "app-3";
      m.PlacementId = "pl-1";
      return g;
    });
    // The reference belongs to the instantiated copy, not to the template's object, and is good
    // only while that copy lives. A test that expects the manager to vanish must hold a Handle
    // instead.
    return *Object::Instantiate(t, {}, Quaternion::Identity()).GetComponent<AdsManager>();
  }
  // Puts adverts in the networks at once.
  void Ready(bool primaryVideo, bool primaryRewarded, bool secondary, bool interstitial, bool interstitialRewarded) {
    // All five flags are written, false ones too, so a call also takes away stock left over from
    // an earlier row.
    PrimaryVideoNetwork::SetReady("video", primaryVideo);
    PrimaryVideoNetwork::SetReady("rewardedVideo", primaryRewarded);
    SecondaryVideoNetwork::SetAvailable("pl-1", secondary);
    InterstitialNetwork::SetInterstitialCached(AdLocation::HomeScreen(), interstitial);
    InterstitialNetwork::SetRewardedVideoCached(AdLocation::HomeScreen(), interstitialRewarded);
  }
  // Completes one interstitial-network rewarded video paying `reward`.
  void CompleteInterstitialRewardedVideo(int reward) {
    // The video is shown on the network directly, not through the manager, so a payment can come
    // only from a listener subscribed to the completion event. Twice the callback delay is run to
    // leave a margin for that event.
    InterstitialNetwork::SetRewardAmount(reward);
    InterstitialNetwork::SetRewardedVideoCached(AdLocation::HomeScreen(), true);
    InterstitialNetwork::ShowRewardedVideo(AdLocation::HomeScreen());
    Frames(2 * AdNetworks::kCallbackFrames);
  }
  // The default of -1 tells "never written" from a balance of 0, which lets a test prove that
  // nothing was stored.
  static int Earning() { return PreferenceStore::GetInt("Earning", -1); }
};

}  // namespace

TEST_F(AdMediation, EnablingStartsTheThreeNetworksInOrderAndKeepsTheManagerAcrossLoads) {
  // The capture must exist before the manager does, because the three status lines are written
  // while it is being enabled.
  LogCapture log;
  AdsManager& manager = MakeManager();
  EXPECT_EQ(AdsManager::instance.Get(), &manager);
  // The whole list is compared, so an extra or reordered call fails as surely as a missing one.
  // The secondary placement is loaded only after its network is initialized, and the reward
  // listener is in place before any rewarded video is cached.
  EXPECT_EQ(AdNetworks::Calls(), (Calls{kPrimaryInit, "secondary.Initialize(app-3)", "secondary.Load(pl-1)",
                                        "interstitial.Subscribe(didCompleteRewardedVideo)",
                                        "interstitial.CacheInterstitial(Home Screen)",
                                        "interstitial.CacheRewardedVideo(Home Screen)"}));
  ASSERT_EQ(log.Records().size(), 3u);
  EXPECT_EQ(log.Records()[0].text, "Primary video network initialized");
  EXPECT_EQ(log.Records()[1].text, "Secondary video network initialized");
  EXPECT_EQ(log.Records()[2].text, "Interstitial network initialized");
  EXPECT_EQ(log.CountErrors(), 0) << "status lines are information, not errors";

  // The next scene builds nothing, so a manager found after the load can only be the one carried
  // over.
  SceneManager::Register("AdsNextScene", [](SceneBuild&) {});
  ASSERT_TRUE(SceneManager::LoadScene("AdsNextScene"));
  Frames(1);
  EXPECT_EQ(AdsManager::instance.Get(), &manager) << "kept across the load";
}

// Each row stocks the networks, makes one request and checks three things in turn: the calls made,
// whether an advert is on screen when the request returns, and what was paid once it closed.
TEST_F(AdMediation, EachRequestShowsAtMostOneAdvertInNetworkOrderPreparesTheOthersAndPaysItsReward) {
  enum class Request { Video, Rewarded, CrossPromotion };
  struct Case {
    Request request;
    // What the networks hold: primary "video", primary "rewardedVideo", the secondary
    // placement, an interstitial, an interstitial-network rewarded video.
    bool video, rewarded, secondary, interstitial, interstitialRewarded;
    // The exact calls in order, including the questions to networks that end up showing nothing.
    Calls calls;
    int paid;  // into "Earning" once the shown advert has played to its end
  };
  const std::string ready = "primary.IsReady(video)";
  const std::string readyRewarded = "primary.IsReady(rewardedVideo)";
  const std::string available = "secondary.IsAvailable(pl-1)";
  const std::string load = "secondary.Load(pl-1)";
  const std::string has = "interstitial.HasInterstitial(Home Screen)";
  const std::string cache = "interstitial.CacheInterstitial(Home Screen)";
  const std::string hasRewarded = "interstitial.HasRewardedVideo(Home Screen)";
  const std::string cacheRewarded = "interstitial.CacheRewardedVideo(Home Screen)";
  // In the third row the primary network has no video, so it is initialized again; the secondary
  // one is available and plays; the interstitial network holds an advert too, but is only asked to
  // cache. In the eighth row the primary network has no rewarded video, so the interstitial
  // network's is shown and pays 30.
  const Case cases[] = {
      // Video: primary, else secondary, else interstitial; every network is asked.
      {Request::Video, true, false, false, false, false, {ready, "primary.Show(video)", available, load, has, cache}, 0},
      {Request::Video, true, true, true, true, true, {ready, "primary.Show(video)", available, load, has, cache}, 0},
      {Request::Video, false, false, true, true, false, {ready, kPrimaryInit, available, "secondary.Play(pl-1)", has, cache}, 0},
      {Request::Video, false, false, false, true, false,
       {ready, kPrimaryInit, available, load, has, "interstitial.ShowInterstitial(Home Screen)"}, 0},
      {Request::Video, false, false, false, false, false, {ready, kPrimaryInit, available, load, has, cache}, 0},
      // Rewarded: primary, else the interstitial network's; the secondary network takes no part.
      {Request::Rewarded, false, true, true, true, true,
       {readyRewarded, "primary.Show(rewardedVideo, callback)", hasRewarded, cacheRewarded}, 100},
      {Request::Rewarded, false, true, true, true, false,
       {readyRewarded, "primary.Show(rewardedVideo, callback)", hasRewarded, cacheRewarded}, 100},
      {Request::Rewarded, true, false, true, true, true,
       {readyRewarded, kPrimaryInit, hasRewarded, "interstitial.ShowRewardedVideo(Home Screen)"}, 30},
      {Request::Rewarded, true, false, true, true, false, {readyRewarded, kPrimaryInit, hasRewarded, cacheRewarded}, 0},
      // Cross promotion: the interstitial network alone.
      {Request::CrossPromotion, true, true, true, true, true, {has, "interstitial.ShowInterstitial(Home Screen)"}, 0},
      {Request::CrossPromotion, true, true, true, false, true, {has, cache}, 0},
  };
  AdsManager& manager = MakeManager();
  // With both limits at zero the rows can follow one another within moments and without any
  // completed mission.
  manager.InterstitialAfterMissions = 0;  // no cap here: the cap has its own test
  manager.InterstitialGapSeconds = 0;
  // An amount other than the primary network's 100, so the sum paid also tells which network's
  // video was rewarded.
  InterstitialNetwork::SetRewardAmount(30);
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    Ready(c.video, c.rewarded, c.secondary, c.interstitial, c.interstitialRewarded);
    // Cleared after stocking, so the list compared below holds the calls of this request alone.
    AdNetworks::ClearCalls();
    // The balance grows from row to row, so each row is judged by the difference: the sixth and
    // seventh add 100 each, the eighth 30.
    const int before = PreferenceStore::GetInt("Earning", 0);
    if (c.request == Request::Video) manager.ShowVideoAds();
    if (c.request == Request::Rewarded) manager.ShowRewardedVideoAds();
    if (c.request == Request::CrossPromotion) manager.ShowCrossPromotion();
    EXPECT_EQ(AdNetworks::Calls(), c.calls) << "row " << row;
    // Derived from the expected calls: ".Show" matches the primary and interstitial networks' show
    // calls, ".Play" the secondary one's. Rows listing neither, such as the fifth, must leave the
    // screen free.
    const bool shows = std::any_of(c.calls.begin(), c.calls.end(), [](const std::string& call) {
      return call.find(".Show") != std::string::npos || call.find(".Play") != std::string::npos;
    });
    EXPECT_EQ(AdNetworks::IsShowing(), shows) << "row " << row << ": the request returns while its advert shows";
    Frames(2 * AdNetworks::kCallbackFrames);  // the advert closes before the next row
    EXPECT_FALSE(AdNetworks::IsShowing()) << "row " << row;
    EXPECT_EQ(PreferenceStore::GetInt("Earning", 0) - before, c.paid) << "row " << row;
  }
}

TEST_F(AdMediation, NonRewardedAdvertsWaitForAFirstCompletedMissionAndThenComeAtMostOnceInThreeMinutes) {
  // Requests at the game seconds given, the way a player's restarts and exits ask for them;
  // every network holds an advert at each request.
  struct Request {
    double atSeconds;
    int unlocked;  // "UnlockedMission" then
    bool shows;
  };
  // The gap runs from the last advert shown, not from the last request: the refusals at 240 and
  // 389 do not push back the advert at 390, which is 210 + 180. The limit itself is enough. The
  // one at 571 comes 181 s after 390.
  const Request requests[] = {
      {10, 0, false},    // no mission completed yet
      {200, 0, false},   // still none, however long the play
      {210, 1, true},    // the first completion: the first advert
      {240, 1, false},   // a restart half a minute later
      {389, 2, false},   // 179 s after the advert
      {390, 2, true},    // 180 s after it
      {400, 2, false},
      {571, 3, true},
  };
  AdsManager& manager = MakeManager();
  EXPECT_EQ(manager.InterstitialGapSeconds, 180.0f);
  EXPECT_EQ(manager.InterstitialAfterMissions, 1);
  double now = 0;
  for (const Request& r : requests) {
    SCOPED_TRACE(r.atSeconds);
    // Game time advances at 60 frames a second, and the added 0.5 rounds to the nearest frame. The
    // first request is reached after 10 * 60 = 600 frames.
    Frames(static_cast<int>((r.atSeconds - now) * 60.0 + 0.5));
    now = r.atSeconds;
    PreferenceStore::SetInt("UnlockedMission", r.unlocked);
    Ready(true, true, true, true, true);
    AdNetworks::ClearCalls();
    manager.ShowVideoAds();
    EXPECT_EQ(AdNetworks::IsShowing(), r.shows);
    const Calls& calls = AdNetworks::Calls();
    // Caching an interstitial serves as the sign of preparation. When the cap refuses a request,
    // nothing is shown and this call must still be in the list.
    const bool asked = std::find(calls.begin(), calls.end(), "interstitial.CacheInterstitial(Home Screen)") != calls.end();
    EXPECT_TRUE(asked || r.shows) << "a capped request still has the networks prepare";
    Frames(2 * AdNetworks::kCallbackFrames);
    // The frames that let the advert close are game time as well. Left out, every later request
    // would come too late and the 179 s and 180 s cases would no longer test the boundary.
    now += 2.0 * AdNetworks::kCallbackFrames / 60.0;
  }
}

TEST_F(AdMediation, APrimaryRewardedVideoPaysOneHundredOnlyWhenFinished) {
  struct Case {
    ShowResult result;
    std::optional<int> earningBefore;
    LogLevel level;
    const char* line;
    int earningAfter;  // -1: absent
  };
  const Case cases[] = {
      {ShowResult::Finished, std::nullopt, LogLevel::Info, "The ad was successfully shown.", 100},
      {ShowResult::Finished, 250, LogLevel::Info, "The ad was successfully shown.", 350},
      {ShowResult::Skipped, 250, LogLevel::Info, "The ad was skipped before reaching the end.", 250},
      {ShowResult::Failed, std::nullopt, LogLevel::Error, "The ad failed to be shown.", -1},
  };
  for (const Case& c : cases) {
    // A new store for each case makes "Earning" truly absent where no balance is given. The store
    // is only lent to PreferenceStore, so it is handed back with Use(nullptr) before the owner
    // leaves scope.
    auto prefs = PreferenceDatabase::OpenInMemory();
    PreferenceStore::Use(prefs.get());
    if (c.earningBefore) PreferenceStore::SetInt("Earning", *c.earningBefore);
    AdsManager& manager = MakeManager("Ads" + std::string(c.line));
    AdNetworks::SetHeadlessResult(c.result);
    Ready(false, true, false, false, false);
    // Captured only now, after the manager's three start-up lines, so that the one record expected
    // is the result line.
    LogCapture log;
    manager.ShowRewardedVideoAds();
    Frames(2 * AdNetworks::kCallbackFrames);
    ASSERT_EQ(log.Records().size(), 1u) << c.line;
    EXPECT_EQ(log.Records()[0].text, c.line);
    EXPECT_EQ(log.Records()[0].level, c.level) << c.line;
    // A skipped video leaves 250 as it was, and a failed one leaves the key absent: no zero is
    // written.
    EXPECT_EQ(Earning(), c.earningAfter) << c.line;
    EXPECT_EQ(PreferenceStore::GetInt("Coins", -1), -1) << "the manager pays the currency, not Coins";
    // The manager must be gone before the next case, since a second one made while it lives would
    // remove itself.
    Object::Destroy(manager.GetGameObject());
    Frames(1);
    PreferenceStore::Use(nullptr);
  }
}

TEST_F(AdMediation, ACompletedInterstitialRewardedVideoPaysItsRewardOnceHoweverOftenTheManagerWasEnabled) {
  AdsManager& manager = MakeManager();
  // Were a subscription added at each enabling and none taken away, four listeners would be paid
  // and the balance would be 120 instead of 30.
  for (int i = 0; i < 3; ++i) {
    manager.SetEnabled(false);
    manager.SetEnabled(true);
  }
  CompleteInterstitialRewardedVideo(30);
  EXPECT_EQ(Earning(), 30);
  // A different amount shows that the listener stays subscribed after a payment and reads the
  // reward of each video: 30 + 12 = 42.
  CompleteInterstitialRewardedVideo(12);
  EXPECT_EQ(Earning(), 42);
}

TEST_F(AdMediation, ARewardThatIsNotPositivePaysNothingAndABalanceNeverWraps) {
  MakeManager();
  PreferenceStore::SetInt("Earning", 500);
  // A reward of 0 would leave 500 unchanged even if it were added, so the error line is what
  // proves the refusal; -40 would otherwise give 460.
  for (int reward : {0, -40}) {
    LogCapture log;
    CompleteInterstitialRewardedVideo(reward);
    EXPECT_EQ(Earning(), 500) << reward;
    EXPECT_TRUE(log.ContainsError("is not positive")) << reward;
  }
  // The balance is 10 short of the largest int and the reward is 25, so the sum would overflow by
  // 15; it stops at the maximum instead.
  PreferenceStore::SetInt("Earning", std::numeric_limits<int>::max() - 10);
  CompleteInterstitialRewardedVideo(25);
  EXPECT_EQ(Earning(), std::numeric_limits<int>::max());
}

TEST_F(AdMediation, ASecondManagerRemovesItselfAndTheFirstKeepsInitialisingAndPaying) {
  AdsManager& first = MakeManager();
  AdNetworks::ClearCalls();
  // A Handle turns false once its object is destroyed, whereas a plain reference would dangle
  // after the next frame.
  Handle<AdsManager> second = MakeManager("SecondAdsManager");
  Frames(1);
  EXPECT_FALSE(second) << "the second one is gone";
  EXPECT_EQ(AdsManager::instance.Get(), &first);
  EXPECT_TRUE(AdNetworks::Calls().empty()) << "the second one started no network";
  // Exactly 20 also shows that the second manager left no listener behind, which would have
  // doubled it.
  CompleteInterstitialRewardedVideo(20);
  EXPECT_EQ(Earning(), 20);
}

TEST_F(AdMediation, AManagerThatGoesStopsListeningForRewards) {
  AdsManager& manager = MakeManager();
  Object::Destroy(manager.GetGameObject());
  Frames(1);
  EXPECT_EQ(AdNetworks::Calls().back(), "interstitial.Unsubscribe(didCompleteRewardedVideo)");
  // The network still completes its video with nobody subscribed, and the key stays absent.
  CompleteInterstitialRewardedVideo(20);
  EXPECT_EQ(Earning(), -1);
}

TEST_F(AdMediation, TheSingleNetworkScriptsShowOrPrepareAndPrimaryRewardsGoToCoins) {
  Template t("single", []() -> GameObject& {
    GameObject& g = GameObject::Create("single");
    g.AddComponent<PrimaryVideoAds>().PrimaryAdsID = "game-7";
    SecondaryVideoAds& s = g.AddComponent<SecondaryVideoAds>();
    s.SecondaryAppId = "app-3";
    s.PlacementId = "pl-1";
    return g;
  });
  GameObject& g = Object::Instantiate(t, {}, Quaternion::Identity());
  Frames(1);
  // The primary script is added first, yet its call comes last: enabling happens during
  // instantiation, starting only afterwards.
  EXPECT_EQ(AdNetworks::Calls(), (Calls{"secondary.Initialize(app-3)", "secondary.Load(pl-1)", kPrimaryInit}))
      << "the secondary script starts when enabled, the primary one when it starts";
  auto& primary = *g.GetComponent<PrimaryVideoAds>();
  auto& secondary = *g.GetComponent<SecondaryVideoAds>();
  EXPECT_EQ(PrimaryVideoAds::instance.Get(), &primary);

  struct Case {
    bool ready;
    std::function<void()> press;
    Calls calls;
    const char* line;
  };
  // The log line is the same whether the advert is shown or only prepared, so the calls are what
  // tells the two apart.
  const Case cases[] = {
      {true, [&] { primary.ShowPrimaryVideoAd(); }, {"primary.IsReady(video)", "primary.Show(video)"},
       "Primary video network: video ad"},
      {false, [&] { primary.ShowPrimaryVideoAd(); }, {"primary.IsReady(video)", kPrimaryInit},
       "Primary video network: video ad"},
      {false, [&] { primary.ShowRewardedAd(); }, {"primary.IsReady(rewardedVideo)", kPrimaryInit},
       "Primary video network: rewarded ad"},
      {true, [&] { secondary.ShowSecondaryVideoAd(); }, {"secondary.IsAvailable(pl-1)", "secondary.Play(pl-1)"},
       "Secondary video network: video ad"},
      {false, [&] { secondary.ShowSecondaryVideoAd(); }, {"secondary.IsAvailable(pl-1)", "secondary.Load(pl-1)"},
       "Secondary video network: video ad"},
  };
  for (const Case& c : cases) {
    Ready(c.ready, c.ready, c.ready, false, false);
    AdNetworks::ClearCalls();
    LogCapture log;
    c.press();
    EXPECT_EQ(AdNetworks::Calls(), c.calls) << c.line;
    EXPECT_TRUE(log.ContainsInfo(c.line));
    EXPECT_EQ(log.CountErrors(), 0);
    Frames(2 * AdNetworks::kCallbackFrames);
  }

  // The finished rewarded video pays 100 into "Coins", while "Earning", the manager's balance,
  // stays absent.
  Ready(false, true, false, false, false);
  primary.ShowRewardedAd();
  Frames(2 * AdNetworks::kCallbackFrames);
  EXPECT_EQ(PreferenceStore::GetInt("Coins", -1), 100);
  EXPECT_EQ(Earning(), -1);

  // Switching the object off and on enables both scripts again but starts neither a second time,
  // so only the secondary network is initialized once more.
  AdNetworks::ClearCalls();
  g.SetActive(false);
  g.SetActive(true);
  EXPECT_EQ(AdNetworks::Calls(), (Calls{"secondary.Initialize(app-3)", "secondary.Load(pl-1)"}));
}
