// Stand-in of the interstitial network's SDK: interstitials and rewarded videos at a location
// (this game uses only the predefined home screen), cached, queried and shown, and an event
// for every completed rewarded video with its reward.
#pragma once

#include <functional>
#include <string>

#include "platform/Signal.h"

// A place in the app where the network shows its adverts.
struct AdLocation {
  std::string name;
  // The network's predefined home-screen location.
  static AdLocation HomeScreen() { return {"Home Screen"}; }
};

class InterstitialNetwork {
 public:
  // What the network pays for a completed rewarded video unless told otherwise (its own
  // dashboard setting, not the game's).
  static constexpr int kDefaultRewardAmount = 25;

  // With fill on, the advert is cached a few frames later.
  static void CacheInterstitial(const AdLocation& location);
  static bool HasInterstitial(const AdLocation& location);
  static void ShowInterstitial(const AdLocation& location);
  static void CacheRewardedVideo(const AdLocation& location);
  static bool HasRewardedVideo(const AdLocation& location);
  // A rewarded video that plays to its end raises the completed event a few frames later.
  static void ShowRewardedVideo(const AdLocation& location);

  // The completed-rewarded-video event: (location, reward amount). Subscribers stay until they
  // unsubscribe or the engine goes.
  using RewardListener = std::function<void(const AdLocation& location, int reward)>;
  static ListenerId SubscribeDidCompleteRewardedVideo(RewardListener listener);
  static void UnsubscribeDidCompleteRewardedVideo(ListenerId id);

  // ---- tests and flags ----
  static void SetRewardAmount(int amount);
  static int RewardAmount();
  static void SetInterstitialCached(const AdLocation& location, bool cached);
  static void SetRewardedVideoCached(const AdLocation& location, bool cached);
};
