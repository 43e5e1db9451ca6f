/*
 * Keeps the main menu's widgets in step with saved preferences and turns button presses into
 * settings, scene loads or opened web pages. Awake settles the consent panel, Start paints the
 * sound, traffic and quality controls, and Update afterwards follows the cash balance alone. The
 * other controls are repainted by their own press handlers, so a setting changed elsewhere does
 * not show here by itself. Scene changes go through the LoadingManager.
 */
#include "frontend/MainMenuUI.h"

#include "game/PrefKeys.h"
#include "frontend/LoadingManager.h"
#include "game/SceneNames.h"
#include "game/ScreenSound.h"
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
  // cashShown_ forces the first write even if the balance equals the starting value of
  // shownEarning_. Both are set only once a text was found, so an empty CashText is tried again on
  // the next frame.
  if (cashShown_ && earning == shownEarning_) return;
  if (Text* cash = CashText.Get()) {
    cash->text = std::to_string(earning);
    shownEarning_ = earning;
    cashShown_ = true;
  }
}

void MainMenuUI::CheckSound() {
  const bool muted = ScreenSound::FollowSavedChoice();
  // Without a sound device a switch would say "ON" over silence: say so instead.
  const bool device = AudioSystem::HasDevice();
  // Exactly one of the three is shown: with a device and muted, the off button; with a device and
  // not muted, the on button; without a device, the notice alone.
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
    // Recolours every button, so the previous choice loses its highlight; a level matching none of
    // the four leaves them all in OtherColor.
    if (Button* b = button->Get()) b->color = index == level ? ChosenColor : OtherColor;
  }
}

void MainMenuUI::SetQuality(int level) {
  ScreenSound::Click(ClickSound);
  QualitySettings::SetQualityLevel(level);
  // Reads the level back from QualitySettings, so the highlight follows the level in force and not
  // the one asked for.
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
  ScreenSound::Click(ClickSound);
  LoadThroughLoader(SceneNames::Garage);
}

// The button is named for the present state, not for what a press does: pressing "on" mutes and
// saves 1, pressing "off" restores sound and saves 0.
void MainMenuUI::SoundOnButtonPressed() {
  ScreenSound::Click(ClickSound);  // heard just before the pause falls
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
  ScreenSound::Click(ClickSound);
  PreferenceStore::SetInt(PrefKeys::PrivacyPolicy, 1);
  SetShown(PrivacyPolicyPanel, false);
}

// Saves nothing, so the preference that made Awake show the panel stays as it was and the panel
// returns on the next run.
void MainMenuUI::PrivacyPolicyReject() {
  ScreenSound::Click(ClickSound);
  Application::Quit();
}

// Application::OpenURL opens only http and https addresses and says so for anything else.
void MainMenuUI::PrivacyPolicyButtonPressed() {
  ScreenSound::Click(ClickSound);
  Application::OpenURL(PrivacyPolicyURL);
}

void MainMenuUI::TermsAndConditionsButtonPressed() {
  ScreenSound::Click(ClickSound);
  Application::OpenURL(TermsAndConditionsURL);
}

void MainMenuUI::MoreGamesButtonPressed() {
  ScreenSound::Click(ClickSound);
  Application::OpenURL(PlaystoreAccountURL);
}

void MainMenuUI::RateUsButtonPressed() {
  ScreenSound::Click(ClickSound);
  // The two parts are joined without a separator, so the base must end exactly where the package
  // id begins.
  Application::OpenURL(StoreDetailsBase + Application::Identifier());
}

void MainMenuUI::TrafficSwitchPressed() {
  ScreenSound::Click(ClickSound);
  // The default of 0 must match the one in ShowTraffic, or the label and the switch would disagree
  // before the first save. With nothing saved, the first press reads 0 (off) and stores 1.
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
  ScreenSound::Click(ClickSound);
  LoadThroughLoader(SceneNames::FreeDrive);
}
