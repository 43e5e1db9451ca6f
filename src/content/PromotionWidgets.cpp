#include "content/PromotionWidgets.h"

#include <memory>

#include "content/MonetisationData.h"
#include "content/UiFactory.h"
#include "game/ButtonNames.h"
#include "monetisation/AdsManager.h"
#include "monetisation/ItemLoader.h"
#include "monetisation/ItemView.h"
#include "monetisation/MoreAppsHandler.h"
#include "monetisation/MoreAppsScrollController.h"
#include "monetisation/NativeAdsHandler.h"
#include "monetisation/SelfCrossPromoUtils.h"
#include "monetisation/SelfCrossPromotionHandler.h"
#include "platform/Template.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/HouseAdvert.h"

namespace PromotionWidgets {

namespace {

using namespace UiFactory;

std::string gPromoBase;
bool gHouseAdverts = true;

constexpr Color kWindowColor{0.1f, 0.13f, 0.2f, 0.97f};
constexpr Color kEntryColor{0.16f, 0.2f, 0.3f, 1.0f};

GameObject& Holder(Widget& parent, const std::string& name) {
  GameObject& o = GameObject::Create(name);
  o.GetTransform().SetParent(&parent.GetTransform(), false);
  return o;
}

// The built-in list carries no pictures: each app's icon is its colour with a darker rim.
std::shared_ptr<const Sprite> ColourIcon(const std::string& name, Color c) {
  constexpr int kSize = 64;
  constexpr int kRim = 6;
  auto texture = std::make_shared<Texture2D>();
  texture->width = kSize;
  texture->height = kSize;
  texture->rgba.resize(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool rim = x < kRim || y < kRim || x >= kSize - kRim || y >= kSize - kRim;
      const float k = rim ? 0.6f : 1.0f;
      std::uint8_t* p = &texture->rgba[static_cast<std::size_t>((y * kSize + x) * 4)];
      p[0] = static_cast<std::uint8_t>(c.r * k * 255.0f);
      p[1] = static_cast<std::uint8_t>(c.g * k * 255.0f);
      p[2] = static_cast<std::uint8_t>(c.b * k * 255.0f);
      p[3] = 255;
    }
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name + " icon";
  sprite->texture = std::move(texture);
  return sprite;
}

void Configure(PromotionHandler& handler, const MonetisationData::Promotions& p, const std::string& url) {
  handler.logOn = p.logOn;
  handler.configFileUrl = url;
  handler.storeDetailsUrl = p.storeDetailsUrl;
}

// The window: the chosen app's icon, a play button to its store page and OK to close it. It
// opens by itself at the first menu of a run that already has the window's descriptor cached.
void BuildWindow(Canvas& popups, const MonetisationData::Promotions& p) {
  Panel& window = MakePanel(popups, "PromoWindow", 0, 0, 900, 760, kWindowColor);
  MakeText(window, "PromoWindowTitle", "TRY OUR OTHER GAMES", 0, 300, 860, 90, 56);
  Image& image = MakeImage(window, "PromoImage", 0, 20, 400, 400);
  Button& play = MakeButton(window, "PromoPlayButton", "PLAY NOW", -200, -290, 340, 100);
  Button& ok = MakeButton(window, ButtonNames::PromoOk, "OK", 200, -290, 340, 100);
  GameObject& windowObject = window.GetGameObject();
  ok.onClick.AddListener([w = Handle<GameObject>(windowObject)] {
    if (w) w->SetActive(false);
  });
  static bool shownThisRun = false;
  const bool show = !shownThisRun && SelfCrossPromoUtils::ConfigFileExists();
  shownThisRun = shownThisRun || show;
  windowObject.SetActive(show);

  auto& handler = Holder(popups, "SelfCrossPromotion").AddComponent<SelfCrossPromotionHandler>();
  Configure(handler, p, p.crossPromoUrl);
  handler.PromoImage = image;
  handler.PlayBtn = play;
  handler.OkBtn = ok;
  handler.PromoWindow = windowObject;
}

// The tile: an icon that is itself the play button, in the menu's right column. It stays
// hidden until its handler has an app's icon to show (beside the tile, so it runs meanwhile).
void BuildTile(Canvas& menuCanvas, const MonetisationData::Promotions& p) {
  Button& tile = MakeButton(menuCanvas, "PromotionTile", "", 640, 120, 440, 330);
  tile.color = {0.1f, 0.12f, 0.16f, 0.9f};
  Image& image = MakeImage(tile, "PromotionTileImage", 0, 25, 250, 250);
  MakeText(tile, "PromotionTileLabel", "FREE GAME", 0, -135, 420, 44, 34);
  tile.GetGameObject().SetActive(false);
  auto& handler = Holder(menuCanvas, "PromotionTileHandler").AddComponent<NativeAdsHandler>();
  Configure(handler, p, p.nativeAdsUrl);
  handler.PromoImage = image;
  handler.PlayBtn = tile;
  handler.ShownWithIcon = tile.GetGameObject();
}

// An entry of the more-apps list: background, icon, name and a button to the store page.
Template EntryTemplate() {
  return Template("MoreAppsEntry", []() -> GameObject& {
    GameObject& root = GameObject::Create("MoreAppsEntry");
    Image& background = root.AddComponent<Image>();
    background.SetRect(0, 0, 960, 136);
    background.color = kEntryColor;
    ItemView& view = root.AddComponent<ItemView>();
    view.icon = MakeImage(background, "EntryIcon", -400, 0, 116, 116);
    view.appName = MakeText(background, "EntryName", "", -20, 0, 560, 80, 44);
    view.appName->align = TextAlign::Left;
    view.btn = MakeButton(background, "EntryButton", "GET", 370, 0, 180, 90);
    return root;
  });
}

void BuildMoreAppsPage(Canvas& menuCanvas, Canvas& popups, const MonetisationData::Promotions& p) {
  GameObject& pageObject = Holder(popups, "MoreAppsPage");
  Widget& page = pageObject.AddComponent<Widget>();
  page.SetRect(0, 0, 1920, 1080);
  page.SetAnchor(Anchor::Fill());

  Panel& panel = MakePanel(page, "MoreAppsPanel", 0, 0, 1200, 960, kWindowColor);
  MakeText(panel, "MoreAppsTitle", "MORE APPS", 0, 410, 1100, 90, 60);
  // The list scrolls inside this window (wheel, drag, UP and DOWN) and is cut at its edges.
  GameObject& viewportObject = Holder(panel, "MoreAppsViewport");
  ScrollView& viewport = viewportObject.AddComponent<ScrollView>();
  viewport.SetRect(0, 10, 1000, 680);
  viewport.wheelPixels = 150;
  GameObject& fitterObject = Holder(viewport, "MoreAppsList");
  Widget& fitter = fitterObject.AddComponent<Widget>();
  fitter.SetRect(0, 0, 1000, 0);

  auto& list = pageObject.AddComponent<MoreAppsScrollController>();
  list._itemTemplate = EntryTemplate();
  list._fitter = fitter;
  auto& loader = pageObject.AddComponent<ItemLoader>();
  for (const MonetisationData::BuiltInApp& app : p.builtInApps) {
    loader.AndroidApps.push_back({ColourIcon(app.name, app.color), app.name, app.id});
  }

  Handle<MoreAppsScrollController> scroll = list;
  viewport.onScroll.AddListener([scroll](float pixels) {
    if (scroll) scroll->ScrollBy(pixels);
  });
  MakeButton(panel, "MoreAppsUp", "UP", -420, -410, 240, 90, [scroll] {
    if (scroll) scroll->ScrollBy(-scroll->EntryHeight * 3);
  });
  MakeButton(panel, "MoreAppsDown", "DOWN", -150, -410, 240, 90, [scroll] {
    if (scroll) scroll->ScrollBy(scroll->EntryHeight * 3);
  });
  GameObject& panelObject = panel.GetGameObject();
  MakeButton(panel, ButtonNames::MoreAppsClose, "CLOSE", 380, -410, 300, 90, [w = Handle<GameObject>(panelObject)] {
    if (w) w->SetActive(false);
  });
  panelObject.SetActive(false);

  Button& open = MakeButton(menuCanvas, "MoreAppsButton", "MORE APPS", 0, -110, 420, 90,
                            [w = Handle<GameObject>(panelObject)] {
                              if (w) w->SetActive(true);
                            });
  auto& handler = pageObject.AddComponent<MoreAppsHandler>();
  Configure(handler, p, p.moreAppsUrl);
  handler._moreAppsBtn = open;
}

void InstallHouseAdverts() {
  if (!gHouseAdverts) {
    AdNetworks::SetPresenter({});
    return;
  }
  AdNetworks::SetPresenter([](const AdShow& show, AdNetworks::Done done) {
    // One advert canvas per run of the engine; a handle from an earlier engine reads null.
    static Handle<HouseAdvert> advert;
    if (!advert) advert = &BuildHouseAdvert();
    advert->Show(show, std::move(done));
  });
}

}  // namespace

void SetPromoBase(std::string base) { gPromoBase = std::move(base); }

void SetHouseAdverts(bool on) { gHouseAdverts = on; }

void BuildPromotions(Canvas& menuCanvas) {
  const MonetisationData* data = MonetisationData::Get();
  if (!data) return;
  MonetisationData settings = *data;
  if (!gPromoBase.empty()) settings.UsePromoBase(gPromoBase);
  // The window and the page lie over the menu, under its rate-us dialog (30) and consent (40).
  Canvas& popups = MakeCanvas("PromotionsCanvas", 20);
  BuildTile(menuCanvas, settings.promotions);
  BuildWindow(popups, settings.promotions);
  BuildMoreAppsPage(menuCanvas, popups, settings.promotions);
}

void BuildAdsManager() {
  const MonetisationData* data = MonetisationData::Get();
  if (!data) return;
  GameObject& object = GameObject::Create("AdsManager");
  AdsManager& manager = object.AddComponent<AdsManager>();
  manager.PrimaryAdsID = data->adverts.primaryGameId;
  manager.SecondaryAppId = data->adverts.secondaryAppId;
  manager.PlacementId = data->adverts.secondaryPlacementId;
  manager.InterstitialAfterMissions = data->adverts.interstitialAfterMissions;
  manager.InterstitialGapSeconds = data->adverts.interstitialGapSeconds;
  InstallHouseAdverts();
  // Kept across loads now, while its scene is being built: moved out later, as it wakes with
  // the scene, it would make the engine's wake walk skip the object after it.
  Object::DontDestroyOnLoad(object);
}

HouseAdvert& BuildHouseAdvert() {
  Canvas& canvas = MakeCanvas("HouseAdvertCanvas", 1000);
  HouseAdvert& advert = canvas.GetGameObject().AddComponent<HouseAdvert>();
  Panel& cover = MakePanel(canvas, "HouseAdvertCover", 0, 0, 1920, 1080, {0.02f, 0.03f, 0.06f, 1.0f});
  MakeText(cover, "HouseAdvertTag", "AD", -880, 490, 100, 60, 36, {1, 1, 1, 0.6f}).SetAnchor(Anchor::TopLeft());
  advert.Headline = MakeText(cover, "HouseAdvertHeadline", "", 0, 80, 1600, 300, 72);
  Text& countdown = MakeText(cover, "HouseAdvertCountdown", "", 760, 470, 320, 70, 40);
  countdown.SetAnchor(Anchor::TopRight());
  advert.Countdown = countdown;
  Button& close = MakeButton(cover, ButtonNames::HouseAdvertClose, "CLOSE  X", 760, 470, 300, 90);
  close.SetAnchor(Anchor::TopRight());
  close.onClick.AddListener([h = Handle<HouseAdvert>(advert)] {
    if (h) h->Close();
  });
  close.GetGameObject().SetActive(false);
  cover.GetGameObject().SetActive(false);
  advert.Cover = cover.GetGameObject();
  advert.CloseBtn = close;
  advert.Headlines = {"Drive more with City Bus!"};  // when the designer file does not load
  advert.RewardNote = "Watch to the end for your reward.";
  if (const MonetisationData* data = MonetisationData::Get()) {
    advert.AdvertSeconds = data->adverts.houseAdvertSeconds;
    advert.Headlines = data->adverts.houseAdvertHeadlines;
  }
  Object::DontDestroyOnLoad(canvas.GetGameObject());
  return advert;
}

}  // namespace PromotionWidgets
