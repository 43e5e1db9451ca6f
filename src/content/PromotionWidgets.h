// Builders of the monetisation's scene content: the promotion window, the promotion tile and
// the more-apps page of the main menu, the advert mediation of the splash scene, and the house
// advert that the stand-in networks show in the desktop game.
#pragma once

#include <string>

class Canvas;
class HouseAdvert;

namespace PromotionWidgets {

// Where the promotions fetch their descriptors: the data file's addresses, or with a `base`
// (--promo-base) base + "cross-promo.json", "native-ads.json" and "more-apps.json".
void SetPromoBase(std::string base);

// Under the main menu's canvas: the promotion tile (right column, centre (640, 120), 440 x 330)
// and the "MORE APPS" button (centre (0, -110), 420 x 90; shown once the page lists an app).
// On a canvas of their own above the menu (sort order 20): the promotion window, which opens by
// itself at the first menu of a run that has its descriptor cached, and the more-apps page.
// Builds nothing when the data file is wrong (its error line has been written).
void BuildPromotions(Canvas& menuCanvas);

// The advert mediation (AdsManager), kept across scene loads from the moment it is built, and
// (with house adverts on) the house advert presenter. For the splash scene.
void BuildAdsManager();

// On (the default): a shown advert is the full-screen house advert, which the player closes.
// Off: no presenter, so a shown advert ends by itself a few frames after it starts; for runs
// without a player (headless), where a house advert would never be closed.
void SetHouseAdverts(bool on);

// The full-screen house advert on a canvas of its own (sort order 1000) kept across loads.
HouseAdvert& BuildHouseAdvert();

}  // namespace PromotionWidgets
