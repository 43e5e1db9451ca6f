// Stand-in of the primary video network's SDK: initialise with a game id, ask whether a
// placement is ready, show it with or without a result callback.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/ads/AdNetworks.h"

class PrimaryVideoNetwork {
 public:
  // The placements set up on the network's side for this game.
  static constexpr std::array<const char*, 2> kPlacements = {"video", "rewardedVideo"};

  // The first call starts the SDK (and, with fill on, loads every placement); later calls
  // change nothing.
  static void Initialize(const std::string& gameId, bool testMode);
  static bool IsInitialized();
  // Initialised and holding an advert for `placementId`.
  static bool IsReady(const std::string& placementId);
  // Shows the placement's advert. `resultCallback` hears failed, skipped or finished a few
  // frames after it closes; a placement that is not ready fails. With fill on the placement
  // loads again after the show.
  static void Show(const std::string& placementId);
  static void Show(const std::string& placementId, std::function<void(ShowResult)> resultCallback);

  // Tests and flags: puts an advert in `placementId` (or takes it away) at once.
  static void SetReady(const std::string& placementId, bool ready);
};
