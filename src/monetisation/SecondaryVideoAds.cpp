/*
 * Forwards this component's two ids to the shared start step and to the network's calls.
 */
#include "monetisation/SecondaryVideoAds.h"

#include "monetisation/NetworkSteps.h"
#include "platform/Debug.h"
#include "platform/ads/SecondaryVideoNetwork.h"

void SecondaryVideoAds::OnEnable() { InitializeSecondaryVideoAds(); }

void SecondaryVideoAds::InitializeSecondaryVideoAds() {
  NetworkSteps::InitializeSecondary(SecondaryAppId, PlacementId);
}

void SecondaryVideoAds::ShowSecondaryVideoAd() {
  if (SecondaryVideoNetwork::IsAvailable(PlacementId)) {
    SecondaryVideoNetwork::Play(PlacementId);
  } else {
    // Nothing plays on this branch; showing the video takes another call.
    SecondaryVideoNetwork::Load(PlacementId);
  }
  // Written on both branches, so this line does not prove a video played.
  Debug::Log("Secondary video network: video ad");
}
