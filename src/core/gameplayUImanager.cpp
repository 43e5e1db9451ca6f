#include "core/gameplayUImanager.h"

#include <algorithm>

#include "core/GamePlayController.h"
#include "game/MissionRules.h"
#include "game/PrefKeys.h"
#include "frontend/LoadingManager.h"
#include "game/SavedIndex.h"
#include "game/SceneNames.h"
#include "game/ScreenSound.h"
#include "monetisation/AdsManager.h"
#include "platform/AudioListener.h"
#include "platform/Debug.h"
#include "platform/PreferenceStore.h"
#include "platform/Time.h"
#include "platform/vehicle/VehicleDoors.h"
#include "platform/vehicle/VehicleInputMode.h"

namespace {
void SetOpacity(Handle<Image>& image, float alpha) {
  if (Image* i = image.Get()) i->color.a = alpha;
}
}  // namespace

void gameplayUImanager::Start() {
  instance = this;
  runMission_ = SavedIndex::SelectedLevel("gameplay screen");
  if (runMission_ == MissionRules::Last) SetShown(NextButton, false);
  // The controls choice shows the mode the driving controls really are in: a choice made in
  // an earlier run (a restart, the next mission) outlives that run's screen.
  const float modes[VehicleInputMode::kCount][4] = {{kChosenOpacity, kOtherOpacity, kOtherOpacity, kOtherOpacity},
                                                    {kOtherOpacity, kChosenOpacity, kOtherOpacity, kOtherOpacity},
                                                    {kOtherOpacity, kOtherOpacity, kChosenOpacity, kOtherOpacity},
                                                    {kOtherOpacity, kOtherOpacity, kOtherOpacity, kChosenOpacity}};
  const int mode = VehicleInputMode::Get();
  if (mode >= 0 && mode < VehicleInputMode::kCount) Highlight(modes[mode][0], modes[mode][1], modes[mode][2], modes[mode][3]);
  // The loader lifted the audio pause on the way in; a player who muted the game stays muted.
  ScreenSound::FollowSavedChoice();
}

void gameplayUImanager::PauseButton() {
  if (leaving_) return;
  Time::SetTimeScale(0);
  AudioListener::SetPause(true);
  SetShown(PausePanel, true);
}

void gameplayUImanager::Continue() {
  if (leaving_) return;
  Time::SetTimeScale(1);
  // Back to the player's own choice: a muted game stays muted after the pause.
  ScreenSound::FollowSavedChoice();
  SetShown(PausePanel, false);
}

void gameplayUImanager::ResetBus() {
  if (leaving_) return;
  if (GamePlayController* run = GamePlayController::instance.Get()) run->ResetBus();
  Continue();
}

void gameplayUImanager::ToggleDoors() {
  if (leaving_) return;
  GamePlayController* run = GamePlayController::instance.Get();
  GameObject* bus = run ? run->PlayerCar.Get() : nullptr;
  if (VehicleDoors* doors = bus ? bus->GetComponent<VehicleDoors>() : nullptr) doors->Toggle();
}

void gameplayUImanager::Highlight(float buttons, float tilt, float steering, float joystick) {
  SetOpacity(Buttons, buttons);
  SetOpacity(Tilt, tilt);
  SetOpacity(Steering, steering);
  SetOpacity(Joystick, joystick);
}

void gameplayUImanager::ButtonsControl() {
  if (!leaving_) Highlight(kChosenOpacity, kOtherOpacity, kOtherOpacity, kOtherOpacity);
}
void gameplayUImanager::TiltControl() {
  if (!leaving_) Highlight(kOtherOpacity, kChosenOpacity, kOtherOpacity, kOtherOpacity);
}
void gameplayUImanager::SteeringControl() {
  if (!leaving_) Highlight(kOtherOpacity, kOtherOpacity, kChosenOpacity, kOtherOpacity);
}
void gameplayUImanager::JoystickControl() {
  if (!leaving_) Highlight(kOtherOpacity, kOtherOpacity, kOtherOpacity, kChosenOpacity);
}

void gameplayUImanager::ButtonsControls() {
  if (!leaving_) VehicleInputMode::Set(VehicleInputMode::kTouchButtons);
}
void gameplayUImanager::TiltControls() {
  if (!leaving_) VehicleInputMode::Set(VehicleInputMode::kTilt);
}
void gameplayUImanager::SteeringControls() {
  if (!leaving_) VehicleInputMode::Set(VehicleInputMode::kSteeringWheel);
}
void gameplayUImanager::JoystickControls() {
  if (!leaving_) VehicleInputMode::Set(VehicleInputMode::kJoystick);
}

void gameplayUImanager::RequestAd() {
  // A scene started on its own (tests, --scene) has no advert manager; leave without an ad.
  if (AdsManager* ads = AdsManager::instance.Get()) ads->ShowVideoAds();
}

void gameplayUImanager::Leave(const char* scene) {
  leaving_ = true;
  RequestAd();
  if (LoadingManager* loader = LoadingManager::instance.Get()) {
    loader->LoadScene(scene);
  } else {
    Debug::LogError(std::string("gameplay: no scene loader to go to ") + scene);
  }
}

void gameplayUImanager::BackToGarage() {
  if (leaving_) return;
  Time::SetTimeScale(1);
  AudioListener::SetPause(false);
  Leave(SceneNames::Garage);
}

void gameplayUImanager::Restart() {
  if (leaving_) return;
  Leave(SceneNames::Gameplay);
}

void gameplayUImanager::Next() {
  if (leaving_) return;
  // The run's own mission plus one, never past the last: a second press changes nothing.
  PreferenceStore::SetInt(PrefKeys::SelectedLevel, std::min(runMission_ + 1, MissionRules::Last));
  Leave(SceneNames::Gameplay);
}

void gameplayUImanager::EnableCompass() {}
