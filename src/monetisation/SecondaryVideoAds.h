// The secondary network on its own, for button bindings: started each time its object is
// enabled; its placement played if available, else loaded. Independent of AdsManager.
#pragma once

#include <string>

#include "platform/Behaviour.h"

class SecondaryVideoAds : public Behaviour {
 public:
  std::string SecondaryAppId;  // the secondary network's app id
  std::string PlacementId;     // its placement

  // Plays PlacementId if available, else asks the network to load it; then a status line.
  void ShowSecondaryVideoAd();

 protected:
  void OnEnable() override;

 private:
  void InitializeSecondaryVideoAds();
};
