/*
 * Delays every network answer by a fixed number of frames and keeps shown adverts to one at a
 * time. Later queues a callback and BeginFrame delivers it; Prepare and Present both work through
 * that queue, so a result never arrives inside the call that asked for it. Present sets the
 * showing flag and the closing callback clears it before queuing the result.
 */
#include "platform/ads/AdNetworkSystem.h"

#include "platform/Engine.h"

AdNetworkSystem& AdNetworkSystem::Get() { return Engine::Current().GetOrCreateSystem<AdNetworkSystem>(); }

AdNetworkSystem* AdNetworkSystem::Find() {
  return Engine::Exists() ? Engine::Current().FindSystem<AdNetworkSystem>() : nullptr;
}

void AdNetworkSystem::Later(std::function<void()> callback) {
  // A callback queued in frame 10 with a delay of 3 is due in the BeginFrame of frame 13.
  pending_.push_back({Engine::Current().FrameCount() + AdNetworks::kCallbackFrames, std::move(callback)});
}

void AdNetworkSystem::BeginFrame() {
  if (pending_.empty()) return;
  // Take what is due first: a callback may ask for more.
  const std::uint64_t now = Engine::Current().FrameCount();
  std::vector<Pending> due;
  std::erase_if(pending_, [&](Pending& p) {
    if (p.frame > now) return false;
    due.push_back(std::move(p));
    return true;
  });
  for (Pending& p : due) p.run();
}

void AdNetworkSystem::Prepare(Network& network, const std::string& placement) {
  // A placement already ready or on its way is left alone, so repeated requests queue one fill.
  if (!AdNetworks::Fill() || network.ready.contains(placement) || network.filling.contains(placement)) return;
  network.filling.insert(placement);
  Network* target = &network;
  Later([target, placement] {
    target->filling.erase(placement);
    target->ready.insert(placement);
  });
}

void AdNetworkSystem::Present(const AdShow& show, std::function<void(ShowResult)> onResult) {
  if (showing) {
    Later([onResult] {
      if (onResult) onResult(ShowResult::Failed);
    });
    return;
  }
  showing = true;
  // The advert may outlive nothing but its engine; look the system up again when it closes.
  auto closed = [onResult](ShowResult result) {
    AdNetworkSystem* system = Find();
    if (!system) return;
    system->showing = false;
    system->Later([onResult, result] {
      if (onResult) onResult(result);
    });
  };
  if (const AdNetworks::Presenter& presenter = AdNetworks::CurrentPresenter()) {
    presenter(show, closed);
  } else {
    // Headless, two delays add up: a show in frame 10 closes in frame 13 and its result arrives in
    // frame 16.
    Later([closed] { closed(AdNetworks::HeadlessResult()); });
  }
}
