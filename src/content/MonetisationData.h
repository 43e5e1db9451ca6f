// Designer values of the adverts and promotions, from data/monetisation.json: the networks'
// ids, the house advert, the three promotion descriptor addresses, the store page and the
// more-apps page's built-in list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

struct MonetisationData {
  static constexpr const char* kFileName = "monetisation.json";

  struct Adverts {
    std::string primaryGameId;
    std::string secondaryAppId;
    std::string secondaryPlacementId;
    float houseAdvertSeconds = 5;  // real seconds before the close button shows [Limit: 0..60]
    std::vector<std::string> houseAdvertHeadlines;  // at least one
    // The cap on non-rewarded adverts (AdsManager): none before this many missions are
    // completed, then at most one each interstitialGapSeconds of game time.
    int interstitialAfterMissions = 1;     // [0, 15]
    float interstitialGapSeconds = 180;    // [0, 3600]
    // The loading screen's rate-us advert shows once this many missions are completed. [0, 15]
    int rateUsAfterMissions = 1;
  };
  struct BuiltInApp {
    std::string name;
    std::string id;  // store package id
    Color color;     // its icon's colour (the built-in list carries no pictures)
  };
  struct Promotions {
    std::string crossPromoUrl;    // the promotion window's descriptor
    std::string nativeAdsUrl;     // the promotion tile's
    std::string moreAppsUrl;      // the more-apps page's
    std::string storeDetailsUrl;  // store page of an app: this + package id
    bool logOn = false;
    std::vector<BuiltInApp> builtInApps;
  };

  Adverts adverts;
  Promotions promotions;

  // Parses and checks the file's text: every field present, addresses http or https, colours
  // from 0 to 1, no unknown field. nullopt with `error` set to one line that names the file,
  // the field and what is wrong.
  static std::optional<MonetisationData> Parse(std::string_view text, std::string& error);
  // The embedded file, read and checked once; null after one error line when it is missing or
  // wrong (the game then runs without adverts and promotions).
  static const MonetisationData* Get();

  // The three descriptor addresses as `base` followed by "cross-promo.json", "native-ads.json"
  // and "more-apps.json" (a "/" is put between when `base` lacks one).
  void UsePromoBase(const std::string& base);
};
