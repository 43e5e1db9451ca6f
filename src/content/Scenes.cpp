#include "content/Scenes.h"

#include "content/FreeDriveScene.h"
#include "content/GameplayScene.h"
#include "content/GarageScene.h"
#include "content/LevelSelectionScene.h"
#include "content/MainMenuScene.h"
#include "content/PlaceholderScene.h"
#include "content/PromotionWidgets.h"
#include "content/SplashScene.h"
#include "platform/SceneManager.h"

void RegisterScenes(const ContentOptions& options) {
  PromotionWidgets::SetPromoBase(options.promoBase);
  SceneManager::Register(SceneNames::Splash, [first = options.firstScene](SceneBuild& build) {
    SplashScene::Build(build, first);
  });
  SceneManager::Register(SceneNames::MainMenu, MainMenuScene::Build);
  SceneManager::Register(SceneNames::LevelSelection, LevelSelectionScene::Build);
  SceneManager::Register(SceneNames::Garage, GarageScene::Build);
  SceneManager::Register(SceneNames::FreeDrive, FreeDriveScene::Build);
  SceneManager::Register(SceneNames::Gameplay, GameplayScene::Build);
}
