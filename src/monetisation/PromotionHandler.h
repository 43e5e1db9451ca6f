// What the three promotion scripts share: the descriptor cached in the data folder and looked
// for again once per app run, the icons downloaded one at a time, and the store links. The
// promotion window and the promotion tile (PromoTileHandler) and the more-apps page
// (MoreAppsHandler) add their own start and window step (`updateUI`).
//
// Every log line begins with the script's prefix; informational lines appear only with logOn.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "monetisation/PromoDescriptor.h"
#include "monetisation/PromotionUtils.h"
#include "platform/Behaviour.h"
#include "platform/Sprite.h"
#include "platform/TimedRoutineWithData.h"
#include "platform/web/WebRequest.h"

class PromotionHandler : public Behaviour {
 public:
  using AppItem = PromoAppItem;

  bool logOn = false;          // informational lines on; error lines are always written
  std::string configFileUrl;   // address of the descriptor
  // The store's web page of an app: this, then the app's package id, URL-encoded.
  std::string storeDetailsUrl = "https://play.google.com/store/apps/details?id=";
  WebLimits descriptorLimits = DescriptorLimits();
  WebLimits iconLimits = IconLimits();

  static WebLimits DescriptorLimits();  // 10 s to connect, 30 s in all, 3 redirects, 1 MiB
  static WebLimits IconLimits();        // the same with 2 MiB

  // The descriptor in force; none until one has been loaded.
  const std::optional<PromoDescriptor>& Descriptor() const { return _currentDesc; }
  const PromotionNames& Names() const { return names_; }

 protected:
  PromotionHandler(const PromotionNames& names, bool& updatesChecked)
      : _updatesChecked(updatesChecked), names_(names) {}

  // The window step of the concrete script. `done` ends when the step does.
  virtual TimedRoutine updateUI(bool forceReplace, RoutineRun::Ticket done) = 0;

  // Start steps 1 to 3, the same for every script: fill from the cache and then look for an
  // update, or download when there is no cache; then the data-path line. A cache that does not
  // parse counts as none: after its error lines a download starts, and a good one replaces it.
  // A cache larger than descriptorLimits.maxBytes is not read at all: after one error line it
  // counts as none, as if there were no cache, and a good download replaces it.
  void StartFromCacheOrDownload();
  bool CachedDescriptorFits() const;  // false after one error line
  void checkForUpdates();
  void loadConfig();
  TimedRoutine DownloadJsonDescriptor();
  // Stores a downloaded descriptor: the first one, or a newer version (deleting the icons of
  // positions the new list no longer has), then runs the window step.
  TimedRoutine updateMoreAppsPage(std::string responseJson, RoutineRun::Ticket done);
  // Downloads icon `index`; gives true once its file is written. A failed request, an address
  // that is not http or https, and bytes that are not a PNG within the icon limits all give
  // false and leave any older file of that index in place.
  TimedRoutine downloadImage(int index, TimedRoutineWithData<bool>::Ticket data);
  // Opens the store page of `id` when pressed.
  std::function<void()> getBtnAction(const std::string& id) const;
  std::optional<PromoDescriptor> parseResponse(std::string_view json) const;

  bool IconExists(int index) const;
  std::shared_ptr<const Sprite> GetSprite(int index) const { return PromotionFiles::GetSprite(names_, index); }
  void Info(std::string_view text) const;   // only with logOn
  void Error(std::string_view text) const;  // always

  std::optional<PromoDescriptor> _currentDesc;
  bool& _updatesChecked;  // the concrete class's own: per script, per app run

 private:
  const PromotionNames& names_;
};
