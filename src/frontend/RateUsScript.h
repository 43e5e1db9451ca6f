// The rate-us dialog: opens on every third visit of its host screen until the player has rated
// once; four or five stars lead to the game's store page, fewer to a short thank-you panel.
// Put it on an object that stays shown: hiding its own object would end the thank-you routine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Button.h"
#include "platform/Handle.h"
#include "platform/Sprite.h"

class RateUsScript : public Behaviour {
 public:
  static inline Handle<RateUsScript> instance;  // the dialog of the loaded scene

  std::shared_ptr<const Sprite> Empty;   // an unselected star
  std::shared_ptr<const Sprite> Filled;  // a selected star
  Handle<GameObject> Rate_UsPanel;       // the dialog
  Handle<GameObject> SubmittButton;      // the dialog's submit button
  Handle<GameObject> RatingSubmittedPanel;  // the thank-you panel
  // The five star buttons, one star to five; each carries an image (on it or below it).
  std::vector<Handle<Button>> Stars;
  // The store's page of an app, followed by its package id.
  std::string StoreDetailsBase = "https://play.google.com/store/apps/details?id=";

  static constexpr int StarCount = 5;
  static constexpr float ThankYouSeconds = 2.0f;  // game seconds

  // ---- button actions ----
  // Star k passes k - 1. [0, 4]; anything else changes nothing.
  void StarFunction(int index);
  void SubmitButton();

  // The star chosen last, 0 to 4 (0 before any choice).
  int ChosenStar() const { return Count; }

 protected:
  void Start() override;

 private:
  void SetAllStarsToEmpty();
  void SetStar(int index, const std::shared_ptr<const Sprite>& face);
  void ShowRatingSubmittedPanel();
  TimedRoutine RatingSubmittedPanelDelay();

  int Count = 0;  // index of the star chosen last
};
