/*
 * Starts the primary network with the component, then on each request either shows a ready
 * placement or initialises the network again. The closing log line is written on both paths, so it
 * does not tell whether an ad appeared.
 */
#include "monetisation/PrimaryVideoAds.h"

#include "game/PrefKeys.h"
#include "monetisation/NetworkSteps.h"
#include "platform/Debug.h"
#include "platform/ads/PrimaryVideoNetwork.h"

void PrimaryVideoAds::Start() {
  instance = this;
  InitializePrimaryVideoAds();
}

void PrimaryVideoAds::InitializePrimaryVideoAds() { NetworkSteps::InitializePrimary(PrimaryAdsID); }

void PrimaryVideoAds::ShowPrimaryVideoAd() {
  if (PrimaryVideoNetwork::IsReady(NetworkSteps::kVideo)) {
    PrimaryVideoNetwork::Show(NetworkSteps::kVideo);
  } else {
    // This call shows nothing; the video needs another call once the placement is ready.
    PrimaryVideoNetwork::Initialize(PrimaryAdsID, false);
  }
  Debug::Log("Primary video network: video ad");
}

void PrimaryVideoAds::ShowRewardedAd() {
  if (PrimaryVideoNetwork::IsReady(NetworkSteps::kRewardedVideo)) {
    // The result can arrive after this component is gone; the Handle then tests false and nothing
    // is paid.
    PrimaryVideoNetwork::Show(NetworkSteps::kRewardedVideo, [self = Handle<PrimaryVideoAds>(this)](ShowResult result) {
      if (self) self->HandleShowResult(result);
    });
  } else {
    PrimaryVideoNetwork::Initialize(PrimaryAdsID, false);
  }
  Debug::Log("Primary video network: rewarded ad");
}

void PrimaryVideoAds::HandleShowResult(ShowResult result) {
  NetworkSteps::HandlePrimaryRewardedResult(result, PrefKeys::Coins);
}
