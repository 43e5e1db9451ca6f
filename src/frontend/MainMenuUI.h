// The main menu: the privacy consent asked once, the balance, sound, graphics quality, traffic,
// the outbound links, and the way to the garage and the free drive through the scene loader.
#pragma once

#include <string>

#include "platform/Behaviour.h"
#include "platform/Button.h"
#include "platform/Handle.h"
#include "platform/Text.h"
#include "platform/audio/AudioSource.h"

class MainMenuUI : public Behaviour {
 public:
  static inline Handle<MainMenuUI> instance;  // the main menu of the loaded scene

  Handle<Text> CashText;                // shows "Earning"
  Handle<GameObject> PrivacyPolicyPanel;  // consent panel; shown while "PrivacyPolicy" is 0
  std::string PrivacyPolicyURL;         // http or https
  std::string TermsAndConditionsURL;    // http or https
  std::string PlaystoreAccountURL;      // the maker's page in the store; http or https
  // The store's page of an app, followed by its package id.
  std::string StoreDetailsBase = "https://play.google.com/store/apps/details?id=";
  Handle<AudioSource> ClickSound;      // the click of the button actions (its clip)
  Handle<GameObject> SoundOnButton;     // shown while sound plays; pressing it mutes
  Handle<GameObject> SoundOffButton;    // shown while muted; pressing it unmutes
  Handle<GameObject> SoundUnavailable;  // shown instead of both sound buttons when there is no sound device
  // The quality buttons: the one of the engine's current level wears ChosenColor, the
  // others OtherColor.
  Handle<Button> LowQualityBtn, MediumQualityBtn, HighQualityBtn, UltraQualityBtn;
  Color ChosenColor{0.98f, 0.74f, 0.16f, 1.0f};
  Color OtherColor{0.32f, 0.36f, 0.46f, 1.0f};
  Handle<Text> TrafficText;             // the traffic switch's label: "TRAFFIC: ON" or "TRAFFIC: OFF"

  // Graphics quality indices the menu offers; 0 and 4 are never chosen here.
  static constexpr int LowQuality = 1;
  static constexpr int MediumQuality = 2;
  static constexpr int HighQuality = 3;
  static constexpr int UltraQuality = 5;

  // ---- button actions ----
  void PlayButtonPressed();  // loads "Garage"
  void SoundOnButtonPressed();
  void SoundOffButtonPressed();
  void LowQualityButtonPressed();
  void MediumQualityButtonPressed();
  void HighQualityButtonPressed();
  void UltraQualityButtonPressed();
  void PrivacyPolicyAccept();
  void PrivacyPolicyReject();  // quits the game; nothing is stored
  void PrivacyPolicyButtonPressed();
  void TermsAndConditionsButtonPressed();
  void MoreGamesButtonPressed();
  void RateUsButtonPressed();  // the game's own store page
  // "Traffic" becomes 1 unless it reads exactly 1, then 0; the label follows.
  void TrafficSwitchPressed();
  void FreeDriveButtonPressed();  // loads "FreeDrive"

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void CheckSound();
  void ShowTraffic();
  void ShowQuality();
  void SetQuality(int level);
  void LoadThroughLoader(const char* scene);

  int shownEarning_ = 0;  // what CashText shows, so a steady frame writes no text
  bool cashShown_ = false;
};
