// The desktop face of the stand-in networks: a full-screen house advert on a canvas kept across
// scene loads. It covers the screen (and the scene load under it) for AdvertSeconds of real
// time, then shows its close button; closing reports the advert finished. While it shows, the
// game under it stands still and is quiet, as under a phone's full-screen advert: game time is
// held (Time::SetHeld) and the master volume lowered, never through the time scale or the
// global pause, which the pause menu and the scene loader set. A scene load asked for just
// before the advert waits under it.
//
// For the front end: the cover is an opaque panel on the topmost canvas, so it takes every
// pointer press while it shows; keys and pads are the front end's to hold back from the game
// while AdNetworks::IsShowing() (the close button is a button like any other).
#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Button.h"
#include "platform/Handle.h"
#include "platform/Text.h"
#include "platform/ads/AdNetworks.h"

class HouseAdvert : public Behaviour {
 public:
  Handle<GameObject> Cover;         // full-screen panel; hidden between adverts
  Handle<Text> Headline;            // what the advert says
  Handle<Text> Countdown;           // seconds until the close button shows
  Handle<Button> CloseBtn;          // hidden until the countdown ends
  std::vector<std::string> Headlines;  // shown in turn; none leaves the headline as it is
  std::string RewardNote;             // a second line under the headline of a rewarded advert
  float AdvertSeconds = 5.0f;       // real seconds before the close button shows [Limit: >= 0]
  float QuietVolume = 0.0f;         // master volume while the advert shows [Limit: 0..1]

  // Puts the advert up; `done` hears Finished when the player closes it. Only one at a time
  // (the networks see to that).
  void Show(const AdShow& show, AdNetworks::Done done);
  // The close button's action; nothing while the countdown runs or no advert shows.
  void Close();
  bool IsShowing() const { return showing_; }
  bool CanClose() const { return showing_ && countdownOver_; }

 protected:
  void OnDestroy() override;

 private:
  TimedRoutine Run();
  void GiveVolumeBack();

  AdNetworks::Done done_;
  float volumeBefore_ = 1.0f;
  bool showing_ = false;
  bool countdownOver_ = false;
  std::size_t nextHeadline_ = 0;
};
