#include <gtest/gtest.h>

#include <optional>

#include "TestSupport.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/InterstitialNetwork.h"
#include "platform/ads/PrimaryVideoNetwork.h"
#include "platform/ads/SecondaryVideoNetwork.h"

namespace {

class AdNetworkStandIns : public EngineTest {
 protected:
  // The state is static and would carry over from test to test, so it is reset both before and
  // after each one.
  AdNetworkStandIns() { AdNetworks::Reset(); }
  ~AdNetworkStandIns() override { AdNetworks::Reset(); }
  const AdLocation home_ = AdLocation::HomeScreen();
};

}  // namespace

TEST_F(AdNetworkStandIns, NothingIsReadyUntilFillIsOnAndThenOnlyAFewFramesAfterThePrepare) {
  PrimaryVideoNetwork::Initialize("game", false);
  SecondaryVideoNetwork::Initialize("app");
  SecondaryVideoNetwork::Load("placement");
  InterstitialNetwork::CacheInterstitial(home_);
  InterstitialNetwork::CacheRewardedVideo(home_);
  Frames(20);
  EXPECT_FALSE(PrimaryVideoNetwork::IsReady("video"));
  EXPECT_FALSE(SecondaryVideoNetwork::IsAvailable("placement"));
  EXPECT_FALSE(InterstitialNetwork::HasInterstitial(home_));
  EXPECT_FALSE(InterstitialNetwork::HasRewardedVideo(home_));

  // Fill does not reach back to earlier requests. Load and CacheInterstitial are therefore called
  // again, while the rewarded video and the primary network are not asked again and stay unready.
  AdNetworks::SetFill(true);
  SecondaryVideoNetwork::Load("placement");
  InterstitialNetwork::CacheInterstitial(home_);
  // Stops one frame short of the delay, so that the single frame below shows exactly when the
  // answer arrives.
  Frames(AdNetworks::kCallbackFrames - 1);
  EXPECT_FALSE(SecondaryVideoNetwork::IsAvailable("placement"));
  EXPECT_FALSE(InterstitialNetwork::HasInterstitial(home_));
  Frames(1);
  EXPECT_TRUE(SecondaryVideoNetwork::IsAvailable("placement"));
  EXPECT_TRUE(InterstitialNetwork::HasInterstitial(home_));
  EXPECT_FALSE(InterstitialNetwork::HasRewardedVideo(home_)) << "only what was asked for is cached";
  EXPECT_FALSE(PrimaryVideoNetwork::IsReady("video")) << "initialising again changes nothing";
}

TEST_F(AdNetworkStandIns, AShownAdvertReportsItsResultFramesLaterAndIsGoneOnceShown) {
  for (ShowResult wanted : {ShowResult::Finished, ShowResult::Skipped, ShowResult::Failed}) {
    AdNetworks::SetHeadlessResult(wanted);
    PrimaryVideoNetwork::Initialize("game", false);
    PrimaryVideoNetwork::SetReady("rewardedVideo", true);
    // Empty until the callback runs, which tells "not called yet" apart from each of the results.
    std::optional<ShowResult> heard;
    PrimaryVideoNetwork::Show("rewardedVideo", [&heard](ShowResult r) { heard = r; });
    EXPECT_FALSE(heard) << "no callback inside the call";
    EXPECT_TRUE(AdNetworks::IsShowing());
    // The advert is used up as soon as Show is called, not when its result comes in.
    EXPECT_FALSE(PrimaryVideoNetwork::IsReady("rewardedVideo"));
    Frames(2 * AdNetworks::kCallbackFrames);
    ASSERT_TRUE(heard);
    EXPECT_EQ(*heard, wanted);
    EXPECT_FALSE(AdNetworks::IsShowing());
  }
}

TEST_F(AdNetworkStandIns, ShowingWhatIsNotReadyOrWhileAnotherAdvertShowsFails) {
  PrimaryVideoNetwork::Initialize("game", false);
  std::optional<ShowResult> notReady;
  PrimaryVideoNetwork::Show("video", [&](ShowResult r) { notReady = r; });
  Frames(AdNetworks::kCallbackFrames);
  // An empty optional equals no result, so this also proves that the callback was called.
  EXPECT_EQ(notReady, ShowResult::Failed);
  EXPECT_FALSE(AdNetworks::IsShowing());

  InterstitialNetwork::SetInterstitialCached(home_, true);
  InterstitialNetwork::ShowInterstitial(home_);
  // The video is made ready, so it can only be the interstitial still showing that makes this
  // second show fail.
  PrimaryVideoNetwork::SetReady("video", true);
  std::optional<ShowResult> second;
  PrimaryVideoNetwork::Show("video", [&](ShowResult r) { second = r; });
  Frames(AdNetworks::kCallbackFrames);
  EXPECT_EQ(second, ShowResult::Failed);
}

TEST_F(AdNetworkStandIns, WithFillThePrimaryNetworkLoadsAgainAfterAShow) {
  AdNetworks::SetFill(true);
  PrimaryVideoNetwork::Initialize("game", false);
  // With fill on, Initialize alone loads both placements; nothing here calls SetReady.
  Frames(AdNetworks::kCallbackFrames);
  ASSERT_TRUE(PrimaryVideoNetwork::IsReady("video"));
  ASSERT_TRUE(PrimaryVideoNetwork::IsReady("rewardedVideo"));
  PrimaryVideoNetwork::Show("video");
  EXPECT_FALSE(PrimaryVideoNetwork::IsReady("video"));
  Frames(3 * AdNetworks::kCallbackFrames);
  EXPECT_TRUE(PrimaryVideoNetwork::IsReady("video"));
}

TEST_F(AdNetworkStandIns, ACompletedRewardedVideoRaisesTheEventWithTheNetworksReward) {
  InterstitialNetwork::SetRewardAmount(40);
  std::vector<int> rewards;
  ListenerId id = InterstitialNetwork::SubscribeDidCompleteRewardedVideo(
      [&](const AdLocation& where, int reward) {
        EXPECT_EQ(where.name, AdLocation::HomeScreen().name);
        rewards.push_back(reward);
      });
  // Both rounds run with the listener attached, but only the finished one may add its 40.
  for (ShowResult result : {ShowResult::Skipped, ShowResult::Finished}) {
    AdNetworks::SetHeadlessResult(result);
    InterstitialNetwork::SetRewardedVideoCached(home_, true);
    InterstitialNetwork::ShowRewardedVideo(home_);
    Frames(2 * AdNetworks::kCallbackFrames);
  }
  EXPECT_EQ(rewards, std::vector<int>{40}) << "a skipped video pays nothing";

  // The headless result is still Finished from the last round, so the video below would pay again
  // if the listener were still attached.
  InterstitialNetwork::UnsubscribeDidCompleteRewardedVideo(id);
  InterstitialNetwork::SetRewardedVideoCached(home_, true);
  InterstitialNetwork::ShowRewardedVideo(home_);
  Frames(2 * AdNetworks::kCallbackFrames);
  EXPECT_EQ(rewards.size(), 1u);
}

TEST_F(AdNetworkStandIns, TheJournalListsEveryCallInOrder) {
  PrimaryVideoNetwork::Initialize("g1", false);
  PrimaryVideoNetwork::IsReady("video");
  SecondaryVideoNetwork::Play("p");
  InterstitialNetwork::HasInterstitial(home_);
  // Queries are recorded as well as actions, and so is a Play for which nothing was loaded. A
  // location appears by its name.
  EXPECT_EQ(AdNetworks::Calls(), (std::vector<std::string>{"primary.Initialize(g1, testMode=false)",
                                                           "primary.IsReady(video)", "secondary.Play(p)",
                                                           "interstitial.HasInterstitial(Home Screen)"}));
}
