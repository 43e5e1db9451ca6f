/*
 * Starts three advert networks when enabled, then serves requests by walking them in order and
 * letting the first ready one show while the others prepare. Plain adverts pass a progress and
 * time cap kept in `lastAdvertAt_`; rewarded ones skip it and pay through callbacks. Those
 * callbacks hold a handle to the manager and check it, since a result can arrive after the manager
 * is gone.
 */
#include "monetisation/AdsManager.h"

#include "game/PrefKeys.h"
#include "monetisation/NetworkSteps.h"
#include "monetisation/Rewards.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Time.h"
#include "platform/ads/InterstitialNetwork.h"
#include "platform/ads/PrimaryVideoNetwork.h"
#include "platform/ads/SecondaryVideoNetwork.h"

void AdsManager::OnEnable() {
  // The running manager passes this test when it is enabled again and repeats the setup below. A
  // duplicate must return here, before it takes `instance` or subscribes to rewards.
  if (instance && instance.Get() != this) {
    Debug::Log("AdsManager: a manager is already running; this one removes itself");
    Object::Destroy(GetGameObject());
    return;
  }
  instance = this;
  VideoAdDone = false;
  InterstitialAdDone = false;
  RewardedAdDone = false;
  // Counts the start as an advert, so the first gap runs from here, and enabling the manager again
  // restarts it.
  lastAdvertAt_ = Time::GameTime();
  Object::DontDestroyOnLoad(GetGameObject());
  InitializePrimaryVideoAds();
  InitializeSecondaryVideoAds();
  InitializeInterstitialAds();
}

void AdsManager::OnDestroy() {
  if (rewardSubscription_ != 0) InterstitialNetwork::UnsubscribeDidCompleteRewardedVideo(rewardSubscription_);
  rewardSubscription_ = 0;
}

void AdsManager::InitializePrimaryVideoAds() { NetworkSteps::InitializePrimary(PrimaryAdsID); }

void AdsManager::InitializeSecondaryVideoAds() { NetworkSteps::InitializeSecondary(SecondaryAppId, PlacementId); }

void AdsManager::InitializeInterstitialAds() {
  // Without this guard, a second enabling would add another listener and one completed video would
  // be credited twice.
  if (rewardSubscription_ == 0) {
    rewardSubscription_ = InterstitialNetwork::SubscribeDidCompleteRewardedVideo(
        [self = Handle<AdsManager>(this)](const AdLocation& location, int reward) {
          if (self) self->didCompleteRewardedVideo(location, reward);
        });
  }
  InterstitialNetwork::CacheInterstitial(AdLocation::HomeScreen());
  InterstitialNetwork::CacheRewardedVideo(AdLocation::HomeScreen());
  Debug::Log("Interstitial network initialized");
}

bool AdsManager::InterstitialAllowed() const {
  if (PreferenceStore::GetInt(PrefKeys::UnlockedMission, 0) < InterstitialAfterMissions) return false;
  // The small tolerance lets a gap that falls short only by rounding count as complete. With the
  // last advert at 100 s and a gap of 180, adverts are allowed from 280 s.
  return Time::GameTime() - lastAdvertAt_ + 1e-6 >= InterstitialGapSeconds;
}

// The cap is evaluated once and holds for all three networks. Each later network also requires
// that no earlier one showed, which keeps the request to a single advert.
void AdsManager::ShowVideoAds() {
  const bool allowed = InterstitialAllowed();
  bool primaryShown = false;
  bool secondaryShown = false;
  if (allowed && PrimaryVideoNetwork::IsReady(NetworkSteps::kVideo)) {
    PrimaryVideoNetwork::Show(NetworkSteps::kVideo);
    primaryShown = true;
  } else {
    PrimaryVideoNetwork::Initialize(PrimaryAdsID, false);
  }
  const bool available = SecondaryVideoNetwork::IsAvailable(PlacementId);  // asked in every case
  if (allowed && !primaryShown && available) {
    SecondaryVideoNetwork::Play(PlacementId);
    secondaryShown = true;
  } else {
    SecondaryVideoNetwork::Load(PlacementId);
  }
  const bool cached = InterstitialNetwork::HasInterstitial(AdLocation::HomeScreen());  // asked in every case
  bool interstitialShown = false;
  if (allowed && !primaryShown && !secondaryShown && cached) {
    InterstitialNetwork::ShowInterstitial(AdLocation::HomeScreen());
    interstitialShown = true;
  } else {
    InterstitialNetwork::CacheInterstitial(AdLocation::HomeScreen());
  }
  // Moves only when something was shown, so a request that found no ready network does not start a
  // new gap.
  if (primaryShown || secondaryShown || interstitialShown) lastAdvertAt_ = Time::GameTime();
}

void AdsManager::ShowRewardedVideoAds() {
  RewardedAdDone = false;
  if (PrimaryVideoNetwork::IsReady(NetworkSteps::kRewardedVideo) && !RewardedAdDone) {
    PrimaryVideoNetwork::Show(NetworkSteps::kRewardedVideo, [self = Handle<AdsManager>(this)](ShowResult result) {
      if (self) self->HandleShowResult(result);
    });
    // Makes the interstitial network's test below fail, so it only caches a video instead of
    // showing a second one.
    RewardedAdDone = true;
  } else {
    PrimaryVideoNetwork::Initialize(PrimaryAdsID, false);
    RewardedAdDone = false;
  }
  if (InterstitialNetwork::HasRewardedVideo(AdLocation::HomeScreen()) && !RewardedAdDone) {
    InterstitialNetwork::ShowRewardedVideo(AdLocation::HomeScreen());
    RewardedAdDone = true;
  } else {
    InterstitialNetwork::CacheRewardedVideo(AdLocation::HomeScreen());
    RewardedAdDone = false;
  }
}

// Neither checks the cap nor updates `lastAdvertAt_`, so it leaves the timing of ShowVideoAds
// unchanged.
void AdsManager::ShowCrossPromotion() {
  if (InterstitialNetwork::HasInterstitial(AdLocation::HomeScreen())) {
    InterstitialNetwork::ShowInterstitial(AdLocation::HomeScreen());
  } else {
    InterstitialNetwork::CacheInterstitial(AdLocation::HomeScreen());
  }
}

void AdsManager::didCompleteRewardedVideo(const AdLocation& location, int reward) {
  (void)location;
  Rewards::Credit(PrefKeys::Earning, reward, "interstitial rewarded video");
}

void AdsManager::HandleShowResult(ShowResult result) {
  NetworkSteps::HandlePrimaryRewardedResult(result, PrefKeys::Earning);
}
