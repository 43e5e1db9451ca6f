// The stand-in advert networks' side of one engine run: which networks are initialised and
// what each has ready, the callbacks waiting to be delivered, and the journal of calls.
// Delivers due callbacks in phase 1 of the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Signal.h"
#include "platform/ads/AdNetworks.h"

struct AdLocation;

class AdNetworkSystem : public EngineSystem {
 public:
  struct Network {
    bool initialized = false;
    std::string id;                  // game id or app id given at initialisation
    std::set<std::string> ready;     // placements that can show now
    std::set<std::string> filling;   // placements that will be ready soon
  };

  // The current engine's, made on first use.
  static AdNetworkSystem& Get();
  // The current engine's if it has one (nullptr while none was made, or with no engine).
  static AdNetworkSystem* Find();

  int Order() const override { return 600; }
  void BeginFrame() override;

  void Record(std::string call) { calls.push_back(std::move(call)); }
  // Runs `callback` at the start of the frame AdNetworks::kCallbackFrames from now.
  void Later(std::function<void()> callback);
  // With fill on, `placement` of `network` is ready a few frames from now.
  void Prepare(Network& network, const std::string& placement);
  // Shows an advert: through the presenter, or headless by itself. `onResult` (may be empty)
  // hears the result a few frames after the advert closes. A show while another advert is on
  // fails.
  void Present(const AdShow& show, std::function<void(ShowResult)> onResult);

  Network primary;
  Network secondary;
  Network interstitial;
  Signal<const AdLocation&, int> rewardedVideoCompleted;
  std::vector<std::string> calls;
  bool showing = false;

 private:
  struct Pending {
    std::uint64_t frame;
    std::function<void()> run;
  };
  std::vector<Pending> pending_;
};
