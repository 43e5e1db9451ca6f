// What the three stand-in advert networks share: the result of a shown advert, the advert on
// show, the settings a test or a command-line flag chooses, and the journal of the calls the
// game made. The networks themselves: PrimaryVideoNetwork, SecondaryVideoNetwork,
// InterstitialNetwork. Their callbacks come from AdNetworkSystem, on the main thread, a few
// frames after the call that caused them, as a real SDK's would.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class ShowResult { Failed, Skipped, Finished };

// An advert being shown.
struct AdShow {
  std::string network;    // "primary", "secondary" or "interstitial"
  std::string placement;  // the placement or kind shown
  bool rewarded = false;
};

class AdNetworks {
 public:
  using Done = std::function<void(ShowResult)>;
  // Puts a shown advert on the screen and calls `done` once when it closes.
  using Presenter = std::function<void(const AdShow& show, Done done)>;

  // Frames from a call to the callback it causes.
  static constexpr int kCallbackFrames = 3;

  // While on, every prepare request (initialise, load, cache) has its advert ready
  // kCallbackFrames later. Off by default: headless runs and tests see nothing ready unless
  // they set it (here or with each network's SetReady).
  static void SetFill(bool on);
  static bool Fill();
  // The desktop game's house advert. Without a presenter a shown advert ends by itself
  // kCallbackFrames later with HeadlessResult().
  static void SetPresenter(Presenter presenter);
  static void SetHeadlessResult(ShowResult result);  // default Finished
  static ShowResult HeadlessResult();

  // Every call the game made on the three networks in this engine's run, in order, written as
  // "primary.IsReady(video)". Tests read it; the engine forgets it when it goes.
  static const std::vector<std::string>& Calls();
  static void ClearCalls();
  // An advert is on show (from its start until its presenter reports it closed).
  static bool IsShowing();

  // Fill off, no presenter, headless result Finished, reward amount back to its default (tests).
  static void Reset();

  // ---- for the networks ----
  static const Presenter& CurrentPresenter();
};
