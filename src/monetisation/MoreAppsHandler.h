// The more-apps page: a list with an entry (icon, name, button to the store page) for each of
// the maker's other apps, first from the built-in list of the page's ItemLoader, then from the
// descriptor at configFileUrl, cached as "Corvane_MoreApps.json" and "MoreAppIcon_<i>.png".
// The button that leads to the page shows only while the list has entries. The page's
// MoreAppsScrollController and ItemLoader sit on this script's object.
#pragma once

#include "monetisation/ItemContainer.h"
#include "monetisation/PromotionHandler.h"
#include "monetisation/Utils.h"
#include "platform/Button.h"
#include "platform/Handle.h"

class MoreAppsHandler : public PromotionHandler {
 public:
  using MoreAppsDescriptor = PromoDescriptor;
  using ItemContainer = ::ItemContainer;

  Handle<Button> _moreAppsBtn;  // leads to the page; hidden at start, shown once the list has an entry
  // The pixels of the downloaded icons one fill of the page may hold: sixteen icons of the
  // largest size, or all 64 at 256 x 256. Entries past it are listed without an icon.
  static constexpr std::size_t kMaxPageIconBytes = 16 * PromotionFiles::kMaxIconPixelBytes;
  std::size_t maxPageIconBytes = kMaxPageIconBytes;

  MoreAppsHandler() : PromotionHandler(kMoreAppsNames, _updatesChecked) {}
  // Forgets this run's update check, as a new app run would (tests).
  static void ResetUpdateCheck() { _updatesChecked = false; }

  // Seconds after the start at which the ItemLoader is removed.
  static constexpr float kItemLoaderLifeSeconds = 0.1f;

 protected:
  void Start() override;
  // Rebuilds the list from the descriptor: apps whose icons cannot be had get no entry, the
  // list is cleared only when the first entry of this step is ready, and this game's own app is
  // left out. Once an icon would take the page's icons past maxPageIconBytes, it and the icons
  // after it are not loaded: those entries show no icon, with one error line for them all.
  TimedRoutine updateUI(bool forceReplace, RoutineRun::Ticket done) override;

 private:
  void loadStaticItems();
  void ShowPageButtonIfListed();

  static inline bool _updatesChecked = false;  // a descriptor download was started in this run
};
