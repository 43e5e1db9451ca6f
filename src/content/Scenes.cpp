#include "content/Scenes.h"

#include "content/CityBuilder.h"
#include "content/FreeDriveScene.h"
#include "content/GameplayScene.h"
#include "content/GarageScene.h"
#include "content/LevelSelectionScene.h"
#include "content/MainMenuScene.h"
#include "content/PlaceholderScene.h"
#include "content/PromotionWidgets.h"
#include "content/SplashScene.h"
#include "platform/SceneManager.h"

namespace {

// A menu, with a last slice that starts the city's walking mesh behind it: every mission and
// the free drive walk the same city, so whichever the player picks finds it built. Only a
// run's first gathers the city's walking geometry (about a millisecond); later ones compare it.
SceneBuilder Menu(void (*build)(SceneBuild&)) {
  return [build](SceneBuild& scene) {
    build(scene);
    scene.AddStep(CityBuilder::BuildNavMeshAhead, CityBuilder::BuildNavMeshAheadCost());
  };
}

}  // namespace

void RegisterScenes(const ContentOptions& options) {
  PromotionWidgets::SetPromoBase(options.promoBase);
  SceneManager::Register(SceneNames::Splash, [first = options.firstScene](SceneBuild& build) {
    SplashScene::Build(build, first);
  });
  SceneManager::Register(SceneNames::MainMenu, Menu(MainMenuScene::Build));
  SceneManager::Register(SceneNames::LevelSelection, Menu(LevelSelectionScene::Build));
  SceneManager::Register(SceneNames::Garage, Menu(GarageScene::Build));
  SceneManager::Register(SceneNames::FreeDrive, FreeDriveScene::Build);
  SceneManager::Register(SceneNames::Gameplay, GameplayScene::Build);
}
