#include "frontend/MainMenuUI.h"

#include "game/PrefKeys.h"
#include "frontend/LoadingManager.h"
#include "game/SceneNames.h"
#include "platform/Application.h"
#include "platform/AudioListener.h"
#include "platform/Debug.h"
#include "platform/PreferenceStore.h"
#include "platform/audio/AudioSystem.h"

void MainMenuUI::Awake() {
  // Before any object of the menu starts, so the consent panel is never seen flickering.
  SetShown(PrivacyPolicyPanel,
           !PrefKeys::IsPrivacyAccepted(PreferenceStore::GetInt(PrefKeys::PrivacyPolicy, 0)));
}

void MainMenuUI::Start() {
  instance = this;
  CheckSound();
  ShowTraffic();
  ShowQuality();
}

void MainMenuUI::Update() {
  // A balance changed anywhere (a rewarded video, say) shows on the next frame.
  const int earning = PreferenceStore::GetInt(PrefKeys::Earning, 0);
  if (cashShown_ && earning == shownEarning_) return;
  if (Text* cash = CashText.Get()) {
    cash->text = std::to_string(earning);
    shownEarning_ = earning;
    cashShown_ = true;
  }
}

void MainMenuUI::Click() {
  // A one-shot, so quick presses overlap and a press while muted is dropped, not saved up.
  if (AudioSource* s = ClickSound.Get(); s && s->clip) s->PlayOneShot(s->clip);
}

void MainMenuUI::CheckSound() {
  const bool muted = PrefKeys::IsSoundMuted(PreferenceStore::GetInt(PrefKeys::Sound, 0));
  AudioListener::SetPause(muted);
  // Without a sound device a switch would say "ON" over silence: say so instead.
  const bool device = AudioSystem::HasDevice();
  SetShown(SoundOffButton, device && muted);
  SetShown(SoundOnButton, device && !muted);
  SetShown(SoundUnavailable, !device);
}

void MainMenuUI::ShowQuality() {
  const int level = QualitySettings::GetQualityLevel();
  const std::pair<const Handle<Button>*, int> buttons[] = {
      {&LowQualityBtn, LowQuality}, {&MediumQualityBtn, MediumQuality}, {&HighQualityBtn, HighQuality},
      {&UltraQualityBtn, UltraQuality}};
  for (const auto& [button, index] : buttons) {
    if (Button* b = button->Get()) b->color = index == level ? ChosenColor : OtherColor;
  }
}

void MainMenuUI::SetQuality(int level) {
  Click();
  QualitySettings::SetQualityLevel(level);
  ShowQuality();
}

void MainMenuUI::LoadThroughLoader(const char* scene) {
  if (LoadingManager* loader = LoadingManager::instance.Get()) {
    loader->LoadScene(scene);
  } else {
    Debug::LogError(std::string("MainMenuUI: no scene loader here to load '") + scene + "'");
  }
}

void MainMenuUI::PlayButtonPressed() {
  Click();
  LoadThroughLoader(SceneNames::Garage);
}

void MainMenuUI::SoundOnButtonPressed() {
  Click();  // heard just before the pause falls
  AudioListener::SetPause(true);
  PreferenceStore::SetInt(PrefKeys::Sound, 1);
  SetShown(SoundOffButton, true);
  SetShown(SoundOnButton, false);
}

void MainMenuUI::SoundOffButtonPressed() {
  AudioListener::SetPause(false);
  PreferenceStore::SetInt(PrefKeys::Sound, 0);
  SetShown(SoundOffButton, false);
  SetShown(SoundOnButton, true);
}

void MainMenuUI::LowQualityButtonPressed() { SetQuality(LowQuality); }

void MainMenuUI::MediumQualityButtonPressed() { SetQuality(MediumQuality); }

void MainMenuUI::HighQualityButtonPressed() { SetQuality(HighQuality); }

void MainMenuUI::UltraQualityButtonPressed() { SetQuality(UltraQuality); }

void MainMenuUI::PrivacyPolicyAccept() {
  Click();
  PreferenceStore::SetInt(PrefKeys::PrivacyPolicy, 1);
  SetShown(PrivacyPolicyPanel, false);
}

void MainMenuUI::PrivacyPolicyReject() {
  Click();
  Application::Quit();
}

// Application::OpenURL opens only http and https addresses and says so for anything else.
void MainMenuUI::PrivacyPolicyButtonPressed() {
  Click();
  Application::OpenURL(PrivacyPolicyURL);
}

void MainMenuUI::TermsAndConditionsButtonPressed() {
  Click();
  Application::OpenURL(TermsAndConditionsURL);
}

void MainMenuUI::MoreGamesButtonPressed() {
  Click();
  Application::OpenURL(PlaystoreAccountURL);
}

void MainMenuUI::RateUsButtonPressed() {
  Click();
  Application::OpenURL(StoreDetailsBase + Application::Identifier());
}

void MainMenuUI::TrafficSwitchPressed() {
  Click();
  const bool on = PrefKeys::IsTrafficOn(PreferenceStore::GetInt(PrefKeys::Traffic, 0));
  PreferenceStore::SetInt(PrefKeys::Traffic, on ? 0 : 1);
  ShowTraffic();
}

void MainMenuUI::ShowTraffic() {
  if (Text* label = TrafficText.Get()) {
    const bool on = PrefKeys::IsTrafficOn(PreferenceStore::GetInt(PrefKeys::Traffic, 0));
    label->text = on ? "TRAFFIC: ON" : "TRAFFIC: OFF";
  }
}

void MainMenuUI::FreeDriveButtonPressed() {
  Click();
  LoadThroughLoader(SceneNames::FreeDrive);
}
