/*
 * Wraps calls to the two video networks and turns a rewarded video's result into a log line and,
 * if it finished, a payment. Nothing is stored here; the caller supplies the ids and the key to
 * pay into.
 */
#include "monetisation/NetworkSteps.h"

#include "monetisation/Rewards.h"
#include "platform/Debug.h"
#include "platform/ads/PrimaryVideoNetwork.h"
#include "platform/ads/SecondaryVideoNetwork.h"

namespace NetworkSteps {

void InitializePrimary(const std::string& gameId) {
  PrimaryVideoNetwork::Initialize(gameId, false);
  Debug::Log("Primary video network initialized");
}

void InitializeSecondary(const std::string& appId, const std::string& placementId) {
  SecondaryVideoNetwork::Initialize(appId);
  SecondaryVideoNetwork::Load(placementId);
  Debug::Log("Secondary video network initialized");
}

void HandlePrimaryRewardedResult(ShowResult result, std::string_view rewardKey) {
  // There is no default case: a result outside these three would neither log nor pay. Only
  // Finished reaches Rewards::Credit.
  switch (result) {
    case ShowResult::Failed:
      Debug::LogError("The ad failed to be shown.");
      break;
    case ShowResult::Skipped:
      Debug::Log("The ad was skipped before reaching the end.");
      break;
    case ShowResult::Finished:
      Debug::Log("The ad was successfully shown.");
      Rewards::Credit(rewardKey, kPrimaryReward, "primary rewarded video");
      break;
  }
}

}  // namespace NetworkSteps
