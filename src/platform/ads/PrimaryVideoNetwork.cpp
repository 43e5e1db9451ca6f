/*
 * Models a video network that must be initialised before its placements count as ready. Both Show
 * overloads write their own journal entry and then share ShowPlacement, which uses up the ready
 * advert, presents it and asks for a refill once the result is in.
 */
#include "platform/ads/PrimaryVideoNetwork.h"

#include "platform/ads/AdNetworkSystem.h"

namespace {
void ShowPlacement(const std::string& placementId, std::function<void(ShowResult)> resultCallback) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  // Asked here without a journal entry: the journal holds the game's calls, not ours.
  if (!ads.primary.initialized || !ads.primary.ready.contains(placementId)) {
    // The failure goes through the same delay as a real result, so a caller's callback never runs
    // inside Show.
    ads.Later([resultCallback] {
      if (resultCallback) resultCallback(ShowResult::Failed);
    });
    return;
  }
  ads.primary.ready.erase(placementId);
  // Only the exact id "rewardedVideo" marks the advert as rewarded.
  ads.Present({"primary", placementId, placementId == "rewardedVideo"},
              [placementId, resultCallback](ShowResult result) {
                AdNetworkSystem& system = AdNetworkSystem::Get();
                // The refill is requested before the caller's callback and for any result. With
                // fill on, the placement is therefore still filling when the callback runs.
                system.Prepare(system.primary, placementId);
                if (resultCallback) resultCallback(result);
              });
}
}  // namespace

void PrimaryVideoNetwork::Initialize(const std::string& gameId, bool testMode) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  ads.Record("primary.Initialize(" + gameId + ", testMode=" + (testMode ? "true" : "false") + ")");
  // A repeated call is journalled but keeps the first game id and loads nothing.
  if (ads.primary.initialized) return;
  ads.primary.initialized = true;
  ads.primary.id = gameId;
  for (const char* placement : kPlacements) ads.Prepare(ads.primary, placement);
}

bool PrimaryVideoNetwork::IsInitialized() { return AdNetworkSystem::Get().primary.initialized; }

bool PrimaryVideoNetwork::IsReady(const std::string& placementId) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  ads.Record("primary.IsReady(" + placementId + ")");
  // An advert put in with SetReady before Initialize stays hidden until the network is
  // initialised.
  return ads.primary.initialized && ads.primary.ready.contains(placementId);
}

void PrimaryVideoNetwork::Show(const std::string& placementId) {
  AdNetworkSystem::Get().Record("primary.Show(" + placementId + ")");
  ShowPlacement(placementId, {});
}

void PrimaryVideoNetwork::Show(const std::string& placementId, std::function<void(ShowResult)> resultCallback) {
  AdNetworkSystem::Get().Record("primary.Show(" + placementId + ", callback)");
  ShowPlacement(placementId, std::move(resultCallback));
}

void PrimaryVideoNetwork::SetReady(const std::string& placementId, bool ready) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  if (ready) {
    ads.primary.ready.insert(placementId);
  } else {
    ads.primary.ready.erase(placementId);
  }
}
