// The heads-up layer of a mission: pause, completion and failure panels, the kill counter,
// the zones' progress ring and sound, the choice of driving controls, and the ways out
// (restart, next mission, back to the garage). Reached as `instance`.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "platform/audio/AudioSource.h"
#include "platform/rendering/Camera.h"

class gameplayUImanager : public Behaviour {
 public:
  static inline Handle<gameplayUImanager> instance;

  Handle<GameObject> PausePanel;
  Handle<GameObject> CompletePanel;
  Handle<GameObject> FailedPanel;
  Handle<GameObject> NextButton;   // hidden on the last mission
  Handle<Image> Buttons;           // the controls choices, highlighted by opacity
  Handle<Image> Steering;
  Handle<Image> Tilt;
  Handle<Image> Joystick;          // the fourth choice this game adds
  Handle<Camera> ChaseCamera;      // the compass orients itself by it
  Handle<Image> ParkingImage;      // the zones' progress ring
  Handle<Text> KilledPassenger;    // the kill counter
  Handle<AudioSource> ParkingAudio;
  Handle<GameObject> DoorButton;   // shown by a stop's door trigger; opens and closes the doors

  static constexpr float kChosenOpacity = 1.0f;
  static constexpr float kOtherOpacity = 0.2f;

  void PauseButton();
  void Continue();
  void ResetBus();
  void ToggleDoors();  // the DOOR button: the bus's doors open, or close  // the pause menu's RESET BUS: the bus back on the lane, and drive on
  void ButtonsControl();
  void TiltControl();
  void SteeringControl();
  void JoystickControl();
  void ButtonsControls();   // input mode 0
  void TiltControls();      // input mode 1
  void SteeringControls();  // input mode 2
  void JoystickControls();  // input mode 3
  void BackToGarage();
  void Restart();
  void Next();
  void EnableCompass();

  // An exit (restart, next, garage) has been asked for; every button now ignores presses.
  bool IsLeaving() const { return leaving_; }

 protected:
  void Start() override;

 private:
  void Highlight(float buttons, float tilt, float steering, float joystick);
  void RequestAd();
  void Leave(const char* scene);

  int runMission_ = 0;  // "SelectedLevel" as this run started
  bool leaving_ = false;
};
