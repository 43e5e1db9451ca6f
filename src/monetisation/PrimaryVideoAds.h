// The primary network on its own, for button bindings: its own start, a video and a rewarded
// video, each shown if ready or else prepared. Its rewarded video pays into "Coins", not the
// currency. Independent of AdsManager.
#pragma once

#include <string>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/ads/AdNetworks.h"

class PrimaryVideoAds : public Behaviour {
 public:
  static inline Handle<PrimaryVideoAds> instance;  // set when it starts; nothing reads it

  std::string PrimaryAdsID;  // the primary network's game id

  // "video" if ready (no result callback), else the network initialised again; then a status line.
  void ShowPrimaryVideoAd();
  // "rewardedVideo" if ready (HandleShowResult hears the result), else the network
  // initialised again; then a status line.
  void ShowRewardedAd();

 protected:
  void Start() override;

 private:
  void InitializePrimaryVideoAds();
  void HandleShowResult(ShowResult result);
};
