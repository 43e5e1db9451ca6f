// The promotion window: one of the maker's other apps, picked at random from the descriptor at
// configFileUrl, cached as "Corvane_SelfCrossPromo.json" and "SelfCrossPromo_<i>.png". The
// scene opens and closes the window; this script only fills it.
#pragma once

#include "monetisation/PromoTileHandler.h"
#include "monetisation/SelfCrossPromoUtils.h"

class SelfCrossPromotionHandler : public PromoTileHandler {
 public:
  using CrossPromoDescriptor = PromoDescriptor;

  Handle<Button> OkBtn;            // scene wiring only
  Handle<GameObject> PromoWindow;  // scene wiring only

  SelfCrossPromotionHandler() : PromoTileHandler(kSelfCrossPromoNames, _updatesChecked) {}
  // Forgets this run's update check, as a new app run would (tests).
  static void ResetUpdateCheck() { _updatesChecked = false; }

 private:
  static inline bool _updatesChecked = false;  // a descriptor download was started in this run
};
