/*
 * Reads the advert and promotion settings from JSON and keeps one checked copy for the whole run.
 * Parse takes the two sections in turn with a single DataCheck and stops at the first failure, so
 * a result exists only when both passed. Get runs Parse through DataCheck::Load on its first call
 * and hands out a pointer to the stored result. That result is const, so code that wants other
 * promotion addresses copies it and calls UsePromoBase on the copy.
 */
#include "content/MonetisationData.h"

#include <nlohmann/json.hpp>

#include "content/DataCheck.h"

namespace {

using Json = nlohmann::json;

bool WebAddress(DataCheck& check, const Json& object, std::string_view field, std::string& out) {
  if (!check.String(object, field, out)) return false;
  if (out.rfind("http://", 0) != 0 && out.rfind("https://", 0) != 0) {
    return check.Fail(field, "must be an http or https address, not '" + out + "'");
  }
  return true;
}

bool ParseAdverts(DataCheck& check, const Json& node, MonetisationData::Adverts& out) {
  // Still set when this returns; Parse clears it before looking up the promotions section.
  check.SetPrefix("adverts.");
  return check.String(node, "primaryGameId", out.primaryGameId) &&
         check.String(node, "secondaryAppId", out.secondaryAppId) &&
         check.String(node, "secondaryPlacementId", out.secondaryPlacementId) &&
         check.Float(node, "houseAdvertSeconds", 0, 60, out.houseAdvertSeconds) &&
         check.StringList(node, "houseAdvertHeadlines", out.houseAdvertHeadlines, 1) &&
         check.Int(node, "interstitialAfterMissions", 0, 15, out.interstitialAfterMissions) &&
         check.Float(node, "interstitialGapSeconds", 0, 3600, out.interstitialGapSeconds) &&
         check.Int(node, "rateUsAfterMissions", 0, 15, out.rateUsAfterMissions);
}

bool ParsePromotions(DataCheck& check, const Json& node, MonetisationData::Promotions& out) {
  check.SetPrefix("promotions.");
  if (!WebAddress(check, node, "crossPromoUrl", out.crossPromoUrl) ||
      !WebAddress(check, node, "nativeAdsUrl", out.nativeAdsUrl) ||
      !WebAddress(check, node, "moreAppsUrl", out.moreAppsUrl) ||
      !WebAddress(check, node, "storeDetailsUrl", out.storeDetailsUrl) || !check.Bool(node, "logOn", out.logOn)) {
    return false;
  }
  const Json* apps = check.List(node, "builtInApps", "apps, each with a name, an id and a color");
  if (!apps) return false;
  for (std::size_t i = 0; i < apps->size(); ++i) {
    const Json& app = (*apps)[i];
    const std::string name = DataCheck::Item("builtInApps", i);
    if (!check.Entry(app, name, "a name, an id and a color", {"name", "id", "color"})) return false;
    check.SetPrefix("promotions." + name + ".");
    MonetisationData::BuiltInApp parsed;
    std::vector<float> rgb;
    if (!check.String(app, "name", parsed.name) || !check.String(app, "id", parsed.id) ||
        !check.FloatList(app, "color", 0, 1, rgb, 3)) {
      return false;
    }
    // The three reads have no size test of their own and rely on the 3 passed to FloatList. The
    // file gives no alpha, so the colour is made opaque here.
    parsed.color = {rgb[0], rgb[1], rgb[2], 1.0f};
    out.builtInApps.push_back(std::move(parsed));
  }
  return true;
}

}  // namespace

std::optional<MonetisationData> MonetisationData::Parse(std::string_view text, std::string& error) {
  DataCheck check(kFileName);
  Json root;
  MonetisationData data;
  bool ok = check.Parse(text, root, {"adverts", "promotions"});
  const Json* adverts =
      ok ? check.Object(root, "adverts", "the advert networks' ids and the house advert",
                        {"primaryGameId", "secondaryAppId", "secondaryPlacementId", "houseAdvertSeconds",
                         "houseAdvertHeadlines", "interstitialAfterMissions", "interstitialGapSeconds",
                         "rateUsAfterMissions"})
         : nullptr;
  // The pointer is null if the parse or the lookup failed, so this one test carries the earlier
  // result along. The promotions section below does the same.
  ok = adverts && ParseAdverts(check, *adverts, data.adverts);
  check.SetPrefix("");
  const Json* promotions =
      ok ? check.Object(root, "promotions", "the promotions' addresses and the built-in apps",
                        {"crossPromoUrl", "nativeAdsUrl", "moreAppsUrl", "storeDetailsUrl", "logOn", "builtInApps"})
         : nullptr;
  ok = promotions && ParsePromotions(check, *promotions, data.promotions);
  if (!ok) {
    error = check.Error();
    return std::nullopt;
  }
  error.clear();
  return data;
}

const MonetisationData* MonetisationData::Get() {
  // Set up once, on the first call, and a failure is kept as well: later calls return null without
  // loading the file again.
  static const std::optional<MonetisationData> data =
      DataCheck::Load(kFileName, [](std::string_view text, std::string& error) { return Parse(text, error); });
  return data ? &*data : nullptr;
}

void MonetisationData::UsePromoBase(const std::string& base) {
  // The empty test guards back(), which must not be called on an empty string. A base of "x/promo"
  // and one of "x/promo/" both give "x/promo/cross-promo.json". The store page address is left as
  // it was.
  const std::string root = !base.empty() && base.back() == '/' ? base : base + "/";
  promotions.crossPromoUrl = root + "cross-promo.json";
  promotions.nativeAdsUrl = root + "native-ads.json";
  promotions.moreAppsUrl = root + "more-apps.json";
}
