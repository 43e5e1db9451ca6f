/*
 * Lays out the title screen in one go, adding no steps to `build`, then gives the Splash component
 * the scene to load and the widgets for its progress.
 */
#include "content/SplashScene.h"

#include "content/PromotionWidgets.h"
#include "content/UiFactory.h"
#include "frontend/Splash.h"
#include "platform/SceneManager.h"

namespace SplashScene {

void Build(SceneBuild& build, const std::string& firstScene) {
  (void)build;
  using namespace UiFactory;
  Canvas& canvas = MakeCanvas("SplashCanvas");
  MakePanel(canvas, "Background", 0, 0, 1920, 1080, {0.98f, 0.74f, 0.16f, 1.0f});
  MakeText(canvas, "Title", "CITY BUS", 0, 160, 1400, 220, 180, {0.12f, 0.12f, 0.16f, 1.0f});
  MakeText(canvas, "Subtitle", "drive - stop - pick them up", 0, 20, 1200, 80, 56, {0.2f, 0.2f, 0.26f, 1.0f});
  Slider& bar = MakeSlider(canvas, "SplashBar", 0, -260, 1100, 40);
  // The bar starts hidden and the percentage below starts as empty text, so at first only the
  // title and subtitle show over the background.
  bar.GetGameObject().SetActive(false);
  Text& percent = MakeText(canvas, "SplashPercent", "", 0, -330, 400, 70, 48, {0.12f, 0.12f, 0.16f, 1.0f});

  Splash& splash = canvas.GetGameObject().AddComponent<Splash>();
  splash.LoadingSceneName = firstScene;
  splash.sliderBar = bar;
  splash.loadingText = percent;
  PromotionWidgets::BuildAdsManager();
}

}  // namespace SplashScene
