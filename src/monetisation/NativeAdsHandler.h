// The promotion tile: the promotion window's behaviour with its own descriptor address, files
// ("Corvane_NativeAds.json", "NativeAds_<i>.png"), log prefix and update check.
#pragma once

#include "monetisation/NativeAdsUtils.h"
#include "monetisation/PromoTileHandler.h"

class NativeAdsHandler : public PromoTileHandler {
 public:
  using CrossPromoDescriptor = PromoDescriptor;

  NativeAdsHandler() : PromoTileHandler(kNativeAdsNames, _updatesChecked) {}
  // Forgets this run's update check, as a new app run would (tests).
  static void ResetUpdateCheck() { _updatesChecked = false; }

 private:
  static inline bool _updatesChecked = false;  // a descriptor download was started in this run
};
