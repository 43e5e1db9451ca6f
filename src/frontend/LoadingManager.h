// The scene loader of every scene that can leave itself: shows the loading panel, waits
// 2 seconds, then loads the named scene behind a progress bar. Reached as `instance`.
#pragma once

#include <chrono>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Slider.h"

class LoadingManager : public Behaviour {
 public:
  static inline Handle<LoadingManager> instance;  // the loader of the current scene

  Handle<GameObject> LoadingPanel;   // full-screen loading panel
  Handle<Slider> sliderBar;          // progress bar; shown when the load starts
  Handle<GameObject> Advertisement;  // the game's own store advert on the loading panel
  // The advert asks for a rating only of a player who has driven: it is hidden from the start
  // until "UnlockedMission" reaches this (that many missions completed). [>= 0]
  int AdvertisementAfterMissions = 1;

  // The game's package id as the advert links it (fixed here, not read from the platform).
  static constexpr const char* kAdvertisedPackage = "com.citybus.game";
  // Store web address that the advert opens, followed by the package id.
  std::string StoreDetailsBase = "https://play.google.com/store/apps/details?id=";

  // Switches to the scene named `Scene` over the next seconds. Resets the time scale to 1 and
  // lifts the global audio pause at once, whatever the caller set before.
  void LoadScene(std::string Scene);
  void AdvertisementAccept();
  void Reject();

  const std::string& RequestedScene() const { return SceneName; }
  bool HasStartedLoad() const { return loadScene; }

 protected:
  void Start() override;
  void Update() override;

 private:
  TimedRoutine Delay();
  TimedRoutine LoadNewScene(std::string sceneName);

  // The last press of the run, for the one log line the next scene's loader writes when it
  // starts: wall-clock seconds from the press to the new scene's first frame, and of that the
  // asynchronous load alone (after the fixed wait).
  struct Press {
    std::string scene;
    std::chrono::steady_clock::time_point pressed;
    std::chrono::steady_clock::time_point loadStarted;
    bool loadBegun;
  };
  static inline Press lastPress_;
  static inline bool pressPending_ = false;

  bool pressed_ = false;   // LoadScene has been called on this loader
  bool loadScene = false;  // the load has been started
  std::string SceneName;   // target of the last request
  bool loading = false;    // the delay after the request has passed
};
