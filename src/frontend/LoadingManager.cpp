/*
 * Turns a request for a scene into a delayed asynchronous load and times it across the scene
 * change. LoadScene records the target and starts Delay, which does no more than raise a flag
 * after its wait; Update sees the flag and starts LoadNewScene once. The press record is static,
 * so it outlives this object and the next scene's loader can log it from its own Start.
 */
#include "frontend/LoadingManager.h"

#include <cstdio>

#include "frontend/Splash.h"
#include "platform/Debug.h"
#include "game/PrefKeys.h"
#include "platform/Application.h"
#include "platform/PreferenceStore.h"
#include "platform/AudioListener.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

void LoadingManager::Start() {
  instance = this;
  // A press whose load never began, or one for another scene, is not logged here. Clearing the
  // pending flag keeps the line to one per press.
  if (pressPending_ && lastPress_.loadBegun && lastPress_.scene == SceneManager::ActiveSceneName()) {
    pressPending_ = false;
    using Seconds = std::chrono::duration<double>;
    const auto now = std::chrono::steady_clock::now();
    char line[160];
    std::snprintf(line, sizeof line, "scene loader: '%s' up %.3f s after the press (the load itself %.3f s)",
                  lastPress_.scene.c_str(), Seconds(now - lastPress_.pressed).count(),
                  Seconds(now - lastPress_.loadStarted).count());
    Debug::Log(line);
  }
  if (PreferenceStore::GetInt(PrefKeys::UnlockedMission, 0) < AdvertisementAfterMissions) {
    if (GameObject* ad = Advertisement.Get()) ad->SetActive(false);
  }
}

void LoadingManager::LoadScene(std::string Scene) {
  // The wait in Delay counts game seconds, so a time scale left at 0 would keep it from ending.
  Time::SetTimeScale(1.0f);
  AudioListener::SetPause(false);
  SceneName = std::move(Scene);
  // Timed from this loader's first press; a later press only changes the scene.
  if (!pressed_) lastPress_ = Press{SceneName, std::chrono::steady_clock::now(), {}, false};
  lastPress_.scene = SceneName;
  pressed_ = true;
  pressPending_ = true;
  if (GameObject* panel = LoadingPanel.Get()) panel->SetActive(true);
  StartCoroutine(Delay());
}

TimedRoutine LoadingManager::Delay() {
  co_await WaitForSeconds{2.0f};
  loading = true;
}

void LoadingManager::Update() {
  // The second flag is a latch: without it, every later frame would start another load.
  if (loading && !loadScene) {
    loadScene = true;
    if (Slider* bar = sliderBar.Get()) bar->GetGameObject().SetActive(true);
    StartCoroutine(LoadNewScene(SceneName));
  }
}

TimedRoutine LoadingManager::LoadNewScene(std::string sceneName) {
  auto operation = SceneManager::LoadSceneAsync(sceneName);
  if (!operation) co_return;
  if (pressPending_ && lastPress_.scene == sceneName) {
    lastPress_.loadStarted = std::chrono::steady_clock::now();
    lastPress_.loadBegun = true;
  }
  while (!operation->IsDone()) {
    if (Slider* bar = sliderBar.Get()) bar->SetValue(Splash::BarValue(operation->Progress()));
    co_await NextFrame{};
  }
}

void LoadingManager::AdvertisementAccept() { Application::OpenURL(StoreDetailsBase + kAdvertisedPackage); }

void LoadingManager::Reject() {
  if (GameObject* ad = Advertisement.Get()) ad->SetActive(false);
}
