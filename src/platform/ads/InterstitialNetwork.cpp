/*
 * Keeps two kinds of advert, interstitial and rewarded, in the one ready set of the interstitial
 * network by putting the kind into the key. The public methods are thin wrappers that pass their
 * kind and their journal name to shared helpers. Showing consumes the cached advert, and a
 * finished rewarded video raises the completed event through the system's signal.
 */
#include "platform/ads/InterstitialNetwork.h"

#include "platform/ads/AdNetworkSystem.h"

namespace {
int gRewardAmount = InterstitialNetwork::kDefaultRewardAmount;

// For example "rewarded@Home Screen"; the kind in front keeps the two adverts of one location
// apart.
std::string Key(const char* kind, const AdLocation& location) { return std::string(kind) + "@" + location.name; }

// Changes the ready set directly, with no journal entry and no wait, whatever the fill setting is.
void SetCached(const char* kind, const AdLocation& location, bool cached) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  if (cached) {
    ads.interstitial.ready.insert(Key(kind, location));
  } else {
    ads.interstitial.ready.erase(Key(kind, location));
  }
}

void Cache(const char* kind, const char* call, const AdLocation& location) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  ads.Record(std::string("interstitial.") + call + "(" + location.name + ")");
  // With fill off Prepare does nothing, so the call leaves only its journal entry.
  ads.Prepare(ads.interstitial, Key(kind, location));
}

bool Has(const char* kind, const char* call, const AdLocation& location) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  ads.Record(std::string("interstitial.") + call + "(" + location.name + ")");
  return ads.interstitial.ready.contains(Key(kind, location));
}

// True when there was an advert to show.
bool Take(const char* kind, const char* call, const AdLocation& location) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  ads.Record(std::string("interstitial.") + call + "(" + location.name + ")");
  // erase returns how many keys it removed, so the check and the use of the advert are one step.
  return ads.interstitial.ready.erase(Key(kind, location)) > 0;
}
}  // namespace

void InterstitialNetwork::CacheInterstitial(const AdLocation& location) {
  Cache("interstitial", "CacheInterstitial", location);
}
bool InterstitialNetwork::HasInterstitial(const AdLocation& location) {
  return Has("interstitial", "HasInterstitial", location);
}
void InterstitialNetwork::ShowInterstitial(const AdLocation& location) {
  if (!Take("interstitial", "ShowInterstitial", location)) return;
  // Nobody hears the result of a plain interstitial, and nothing caches the next one; that takes
  // another CacheInterstitial.
  AdNetworkSystem::Get().Present({"interstitial", "interstitial", false}, {});
}

void InterstitialNetwork::CacheRewardedVideo(const AdLocation& location) {
  Cache("rewarded", "CacheRewardedVideo", location);
}
bool InterstitialNetwork::HasRewardedVideo(const AdLocation& location) {
  return Has("rewarded", "HasRewardedVideo", location);
}
void InterstitialNetwork::ShowRewardedVideo(const AdLocation& location) {
  if (!Take("rewarded", "ShowRewardedVideo", location)) return;
  // The location is captured by value because the result arrives frames later, when the caller's
  // reference may be gone.
  AdNetworkSystem::Get().Present({"interstitial", "rewarded", true}, [location](ShowResult result) {
    if (result != ShowResult::Finished) return;
    // The amount is read at delivery, not when the show starts: set to 50 while the video plays,
    // it pays 50.
    if (AdNetworkSystem* ads = AdNetworkSystem::Find()) ads->rewardedVideoCompleted.Invoke(location, gRewardAmount);
  });
}

ListenerId InterstitialNetwork::SubscribeDidCompleteRewardedVideo(RewardListener listener) {
  AdNetworkSystem& ads = AdNetworkSystem::Get();
  ads.Record("interstitial.Subscribe(didCompleteRewardedVideo)");
  // The listener lives in this engine's system, and the returned id is what removes it later.
  return ads.rewardedVideoCompleted.AddListener(std::move(listener));
}

void InterstitialNetwork::UnsubscribeDidCompleteRewardedVideo(ListenerId id) {
  // Also called while the engine shuts down: never make the system then.
  if (AdNetworkSystem* ads = AdNetworkSystem::Find()) {
    ads->Record("interstitial.Unsubscribe(didCompleteRewardedVideo)");
    ads->rewardedVideoCompleted.RemoveListener(id);
  }
}

void InterstitialNetwork::SetRewardAmount(int amount) { gRewardAmount = amount; }
int InterstitialNetwork::RewardAmount() { return gRewardAmount; }
void InterstitialNetwork::SetInterstitialCached(const AdLocation& location, bool cached) {
  SetCached("interstitial", location, cached);
}
void InterstitialNetwork::SetRewardedVideoCached(const AdLocation& location, bool cached) {
  SetCached("rewarded", location, cached);
}
