/*
 * Lays out a canvas with the scene's name, a column of buttons to the other main scenes, and the
 * loading panel.
 */
#include "content/PlaceholderScene.h"

#include "content/LoaderPanel.h"
#include "content/Scenes.h"
#include "content/UiFactory.h"
#include "frontend/LoadingManager.h"
#include "platform/SceneManager.h"

namespace PlaceholderScene {

void Build(SceneBuild& build, const std::string& sceneName) {
  (void)build;
  using namespace UiFactory;
  Canvas& canvas = MakeCanvas(sceneName + "Canvas");
  MakePanel(canvas, "Background", 0, 0, 1920, 1080, {0.13f, 0.16f, 0.22f, 1.0f});
  MakeText(canvas, "Title", sceneName, 0, 360, 1400, 160, 110);
  const char* targets[] = {SceneNames::MainMenu, SceneNames::Garage, SceneNames::LevelSelection,
                           SceneNames::Gameplay};
  float y = 120;
  for (const char* target : targets) {
    // Skipped before y moves, so the column has no gap: the three remaining buttons sit at 120,
    // -30 and -180.
    if (sceneName == target) continue;
    std::string name = target;
    MakeButton(canvas, "Go" + name, name, 0, y, 640, 110, [name] {
      // The loader is looked up at the click, so the buttons can be built before the panel;
      // without a loader the click does nothing.
      if (LoadingManager* loader = LoadingManager::instance.Get()) loader->LoadScene(name);
    });
    y -= 150;
  }
  LoaderPanel::Build();
}

}  // namespace PlaceholderScene
