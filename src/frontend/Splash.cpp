/*
 * Waits, then loads the next scene while showing its progress. LoadScene only raises a flag after
 * its delay; Update answers it by starting LoadNewScene a single time, and that routine refreshes
 * the bar and label each frame until the operation is done.
 */
#include "frontend/Splash.h"

#include <algorithm>

#include "platform/Application.h"
#include "platform/SceneManager.h"

float Splash::BarValue(float operationProgress) {
  // A progress of 0.45 gives 0.5. LoadingManager fills its bar with this mapping too.
  return std::clamp(operationProgress / 0.9f, 0.0f, 1.0f);
}

std::string Splash::PercentLabel(float operationProgress) {
  float product = BarValue(operationProgress) * 100.0f;
  // The cast drops the fraction, so the label reads 100% only when the bar is full.
  return std::to_string(static_cast<int>(product)) + "%";
}

void Splash::Start() {
  Screen::SetSleepTimeout(Screen::NeverSleep);
  StartCoroutine(LoadScene());
}

TimedRoutine Splash::LoadScene() {
  co_await WaitForSeconds{2.0f};
  loading = true;
}

void Splash::Update() {
  if (loading && !loadScene) {
    loadScene = true;
    if (Slider* bar = sliderBar.Get()) bar->GetGameObject().SetActive(true);
    StartCoroutine(LoadNewScene(LoadingSceneName));
  }
}

TimedRoutine Splash::LoadNewScene(std::string sceneName) {
  auto operation = SceneManager::LoadSceneAsync(sceneName);
  if (!operation) co_return;  // not a scene of this build; the manager said so
  while (!operation->IsDone()) {
    float progress = operation->Progress();
    if (Slider* bar = sliderBar.Get()) bar->SetValue(BarValue(progress));
    if (Text* label = loadingText.Get()) label->text = PercentLabel(progress);
    co_await NextFrame{};
  }
}
