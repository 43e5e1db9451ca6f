/*
 * Builds a loading screen on a canvas of its own and hands its parts to the LoadingManager it
 * returns. The manager sits on the canvas object, which stays active, while the panel holding
 * everything drawn starts hidden, so hiding the panel does not switch the manager off.
 */
#include "content/LoaderPanel.h"

#include "content/MonetisationData.h"
#include "content/UiFactory.h"
#include "frontend/LoadingImage.h"
#include "frontend/LoadingManager.h"
#include "game/ButtonNames.h"

namespace LoaderPanel {

LoadingManager& Build() {
  using namespace UiFactory;
  Canvas& canvas = MakeCanvas("LoadingCanvas", 100);
  LoadingManager& loader = canvas.GetGameObject().AddComponent<LoadingManager>();

  Panel& panel = MakePanel(canvas, "LoadingPanel", 0, 0, 1920, 1080, {0.05f, 0.06f, 0.09f, 1.0f});
  MakeText(panel, "LoadingTitle", "LOADING", 0, 120, 900, 120, 90);
  Slider& bar = MakeSlider(panel, "LoadingBar", 0, -20, 1100, 40);
  // Hidden separately from the panel, so showing the panel alone does not bring up the bar.
  bar.GetGameObject().SetActive(false);

  GameObject& dotsRow = GameObject::Create("LoadingDots");
  dotsRow.GetTransform().SetParent(&panel.GetTransform(), false);
  Widget& row = dotsRow.AddComponent<Widget>();
  row.SetRect(0, -110, 300, 40);
  LoadingImage& dots = dotsRow.AddComponent<LoadingImage>();
  for (int i = 0; i < 3; ++i) {
    // Centres at -60, 0 and 60 with a width of 28 leave gaps of 32 between the dots.
    Image& dot = MakeImage(row, "Dot" + std::to_string(i), -60.0f + 60.0f * static_cast<float>(i), 0, 28, 28);
    dots.Dots.emplace_back(dot.GetGameObject());
  }

  Panel& ad = MakePanel(panel, "Advertisement", 0, -330, 900, 220, {0.16f, 0.2f, 0.3f, 1.0f});
  MakeText(ad, "AdvertisementText", "Enjoying City Bus? Rate it in the store!", 0, 50, 860, 60, 36);
  MakeButton(ad, "AdvertisementAccept", "RATE", -150, -50, 240, 70,
             [h = Handle<LoadingManager>(loader)] { if (h) h->AdvertisementAccept(); });
  MakeButton(ad, ButtonNames::AdvertisementReject, "LATER", 150, -50, 240, 70,
             [h = Handle<LoadingManager>(loader)] { if (h) h->Reject(); });

  panel.GetGameObject().SetActive(false);
  loader.LoadingPanel = panel.GetGameObject();
  loader.sliderBar = bar;
  loader.Advertisement = ad.GetGameObject();
  // Without this data the field keeps whatever value LoadingManager starts with.
  if (const MonetisationData* data = MonetisationData::Get()) {
    loader.AdvertisementAfterMissions = data->adverts.rateUsAfterMissions;
  }
  return loader;
}

}  // namespace LoaderPanel
