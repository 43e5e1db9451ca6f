#include "frontend/LoadingManager.h"

#include "frontend/Splash.h"
#include "game/PrefKeys.h"
#include "platform/Application.h"
#include "platform/PreferenceStore.h"
#include "platform/AudioListener.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

void LoadingManager::Start() {
  instance = this;
  if (PreferenceStore::GetInt(PrefKeys::UnlockedMission, 0) < AdvertisementAfterMissions) {
    if (GameObject* ad = Advertisement.Get()) ad->SetActive(false);
  }
}

void LoadingManager::LoadScene(std::string Scene) {
  Time::SetTimeScale(1.0f);
  AudioListener::SetPause(false);
  SceneName = std::move(Scene);
  if (GameObject* panel = LoadingPanel.Get()) panel->SetActive(true);
  StartCoroutine(Delay());
}

TimedRoutine LoadingManager::Delay() {
  co_await WaitForSeconds{2.0f};
  loading = true;
}

void LoadingManager::Update() {
  if (loading && !loadScene) {
    loadScene = true;
    if (Slider* bar = sliderBar.Get()) bar->GetGameObject().SetActive(true);
    StartCoroutine(LoadNewScene(SceneName));
  }
}

TimedRoutine LoadingManager::LoadNewScene(std::string sceneName) {
  auto operation = SceneManager::LoadSceneAsync(sceneName);
  if (!operation) co_return;
  while (!operation->IsDone()) {
    if (Slider* bar = sliderBar.Get()) bar->SetValue(Splash::BarValue(operation->Progress()));
    co_await NextFrame{};
  }
}

void LoadingManager::AdvertisementAccept() { Application::OpenURL(StoreDetailsBase + kAdvertisedPackage); }

void LoadingManager::Reject() {
  if (GameObject* ad = Advertisement.Get()) ad->SetActive(false);
}
