// A promotion of one app at a time: its icon in PromoImage and its store page behind PlayBtn,
// the app picked at random from the descriptor. The promotion window
// (SelfCrossPromotionHandler) and the promotion tile (NativeAdsHandler) are this with their
// own files, prefix and update check.
#pragma once

#include <string>

#include "monetisation/PromotionHandler.h"
#include "platform/Button.h"
#include "platform/Handle.h"
#include "platform/Image.h"
#include "platform/Signal.h"

class PromoTileHandler : public PromotionHandler {
 public:
  Handle<Image> PromoImage;  // the chosen app's icon
  Handle<Button> PlayBtn;    // opens the chosen app's store page
  // Shown once PromoImage holds an app's icon, hidden while it has none (may be empty): a
  // tile with no picture would be a blank button.
  Handle<GameObject> ShownWithIcon;

  // The app chosen by the last window step: its list position and package id.
  int ChosenIndex() const { return randomNumberofApps; }
  const std::string& ChosenId() const { return id; }

 protected:
  using PromotionHandler::PromotionHandler;
  void Start() override;
  // Downloads the icons that are missing (all of them with forceReplace), then picks an app,
  // shows its icon (or hides the image for this game's own id) and points PlayBtn at it. An
  // empty list changes nothing. The play button holds one listener of ours, the latest.
  TimedRoutine updateUI(bool forceReplace, RoutineRun::Ticket done) override;

 private:
  void ShowChosenApp();

  int randomNumberofApps = 0;
  std::string id;
  ListenerId playListener_ = 0;  // 0: none added yet
};
