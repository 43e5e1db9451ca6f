// The first scene's loader: keeps the screen awake, waits 2 seconds, then loads the first
// menu scene behind a progress bar with a percentage label.
#pragma once

#include <string>

#include "game/SceneNames.h"
#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Slider.h"
#include "platform/Text.h"

class Splash : public Behaviour {
 public:
  std::string LoadingSceneName = SceneNames::MainMenu;  // the scene that follows the splash
  Handle<Text> loadingText;                   // percentage label
  Handle<Slider> sliderBar;                   // progress bar; shown when the load starts

  // Bar value for a load progress: progress / 0.9, clamped into 0..1 (full at 0.9).
  static float BarValue(float operationProgress);
  // Label for a load progress: the bar value times 100, truncated, then "%".
  static std::string PercentLabel(float operationProgress);

 protected:
  void Start() override;
  void Update() override;

 private:
  TimedRoutine LoadScene();
  TimedRoutine LoadNewScene(std::string sceneName);

  bool loadScene = false;  // the load has been started
  bool loading = false;    // the start delay has passed
};
