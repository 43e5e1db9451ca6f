/*
 * Models a video network without result callbacks: Load fills a placement, IsAvailable asks for it
 * and Play uses it up. Only Load depends on Initialize.
 */
#include "platform/ads/SecondaryVideoNetwork.h"

#include "platform/ads/AdNetworkSystem.h"

void SecondaryVideoNetwork::Initialize(const std::string& appId) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  ads.Record("secondary.Initialize(" + appId + ")");
  // Each call takes the new id; placements already available stay so.
  ads.secondary.initialized = true;
  ads.secondary.id = appId;
}

bool SecondaryVideoNetwork::IsInitialized() { return AdNetworkSystem::Get().secondary.initialized; }

void SecondaryVideoNetwork::Load(const std::string& placementId) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  ads.Record("secondary.Load(" + placementId + ")");
  // A load before Initialize is journalled and then dropped, not kept for later.
  if (ads.secondary.initialized) ads.Prepare(ads.secondary, placementId);
}

bool SecondaryVideoNetwork::IsAvailable(const std::string& placementId) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  ads.Record("secondary.IsAvailable(" + placementId + ")");
  // Initialisation is not checked here, so SetAvailable alone is enough to make a placement
  // playable.
  return ads.secondary.ready.contains(placementId);
}

void SecondaryVideoNetwork::Play(const std::string& placementId) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  ads.Record("secondary.Play(" + placementId + ")");
  // Removing the id uses the advert up; playing again needs another Load or SetAvailable.
  if (!ads.secondary.ready.erase(placementId)) return;
  ads.Present({"secondary", placementId, false}, {});
}

void SecondaryVideoNetwork::SetAvailable(const std::string& placementId, bool available) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  if (available) {
    ads.secondary.ready.insert(placementId);
  } else {
    ads.secondary.ready.erase(placementId);
  }
}
