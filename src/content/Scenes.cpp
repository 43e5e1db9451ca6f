#include "content/Scenes.h"

#include "content/PlaceholderScene.h"
#include "content/SplashScene.h"
#include "platform/SceneManager.h"

void RegisterScenes(const ContentOptions& options) {
  SceneManager::Register(SceneNames::Splash, [first = options.firstScene](SceneBuild& build) {
    SplashScene::Build(build, first);
  });
  for (const char* name : {SceneNames::MainMenu, SceneNames::Garage, SceneNames::LevelSelection,
                           SceneNames::Gameplay}) {
    SceneManager::Register(name, [n = std::string(name)](SceneBuild& build) {
      PlaceholderScene::Build(build, n);
    });
  }
}
