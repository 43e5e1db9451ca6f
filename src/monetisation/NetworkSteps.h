// The steps that AdsManager and the single-network scripts (PrimaryVideoAds,
// SecondaryVideoAds) share: starting a network with its status line, and what a primary
// rewarded video's result pays.
#pragma once

#include <string>
#include <string_view>

#include "platform/ads/AdNetworks.h"

namespace NetworkSteps {

// Placements of the primary network.
inline constexpr const char* kVideo = "video";
inline constexpr const char* kRewardedVideo = "rewardedVideo";
// What a finished primary rewarded video pays.
inline constexpr int kPrimaryReward = 100;

// Initialises the primary network with `gameId`, test mode off, then the status line.
void InitializePrimary(const std::string& gameId);
// Initialises the secondary network with `appId`, asks it to load `placementId`, then the
// status line.
void InitializeSecondary(const std::string& appId, const std::string& placementId);
// The result of a primary rewarded video: the log line first (failed at error level, skipped
// and finished at info level), then for a finished video kPrimaryReward into `rewardKey`.
void HandlePrimaryRewardedResult(ShowResult result, std::string_view rewardKey);

}  // namespace NetworkSteps
