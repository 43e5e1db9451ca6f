// The advert mediation: one manager kept across scene loads that starts the three networks
// and, on each request, shows at most one advert, trying the networks in a fixed order and
// asking each network that did not show to prepare one. Rewarded videos pay into "Earning".
// Requests return at once; results come back later through the networks' callbacks.
#pragma once

#include <string>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Signal.h"
#include "platform/ads/AdNetworks.h"

struct AdLocation;

class AdsManager : public Behaviour {
 public:
  static inline Handle<AdsManager> instance;  // the running manager; requesters reach it here

  std::string PrimaryAdsID;    // the primary network's game id
  std::string SecondaryAppId;  // the secondary network's app id
  std::string PlacementId;     // the secondary network's placement, for every load, query and play
  // The cap on non-rewarded adverts: none until the player has completed this many missions
  // ("UnlockedMission" at least this), and then at most one each InterstitialGapSeconds of
  // game time (the pause menu and an advert on show do not count), the first of them no
  // sooner than that after the game started.
  int InterstitialAfterMissions = 1;       // [>= 0]
  float InterstitialGapSeconds = 180.0f;   // game seconds [>= 0]

  // At most one non-rewarded advert: primary video, else secondary video, else interstitial.
  // Every network is asked whether it is ready; those that do not show are asked to prepare.
  // Within the cap (above) nothing shows and every network is only asked to prepare.
  void ShowVideoAds();
  // Whether a non-rewarded advert may show now.
  bool InterstitialAllowed() const;
  // At most one rewarded video: primary, else the interstitial network's. The reward comes
  // later through HandleShowResult or didCompleteRewardedVideo.
  void ShowRewardedVideoAds();
  // The interstitial network's interstitial if one is cached, else a request to cache one.
  void ShowCrossPromotion();

 protected:
  // Each enabling: takes `instance`, clears the flags, keeps the object across loads and
  // starts the primary, secondary and interstitial networks, in that order. A second manager
  // (its scene loaded again) removes itself instead, so only one ever pays.
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void InitializePrimaryVideoAds();
  void InitializeSecondaryVideoAds();
  // Subscribes to the completed-rewarded-video event once per manager, then caches an
  // interstitial and a rewarded video.
  void InitializeInterstitialAds();
  void didCompleteRewardedVideo(const AdLocation& location, int reward);
  void HandleShowResult(ShowResult result);

  bool VideoAdDone = false;        // no behaviour; cleared when enabled
  bool InterstitialAdDone = false;  // no behaviour; cleared when enabled
  bool RewardedAdDone = false;     // a network started a rewarded video in this request
  ListenerId rewardSubscription_ = 0;  // 0: not subscribed
  double lastAdvertAt_ = 0;  // game seconds of the last non-rewarded advert, or of the start
};
