/*
 * Keeps the fill switch, presenter and headless result in one process-wide object that outlives
 * any engine, while the journal and the showing flag are read from the current engine's system.
 * Those readers go through Find, so asking never creates a system.
 */
#include "platform/ads/AdNetworks.h"

#include "platform/Engine.h"
#include "platform/ads/AdNetworkSystem.h"
#include "platform/ads/InterstitialNetwork.h"

namespace {
struct Settings {
  bool fill = false;
  AdNetworks::Presenter presenter;
  ShowResult headlessResult = ShowResult::Finished;
};
Settings& State() {
  static Settings settings;
  return settings;
}
// Calls returns a reference, so the empty answer needs an object that outlasts the call.
const std::vector<std::string> kNoCalls;
}  // namespace

void AdNetworks::SetFill(bool on) { State().fill = on; }
bool AdNetworks::Fill() { return State().fill; }
void AdNetworks::SetPresenter(Presenter presenter) { State().presenter = std::move(presenter); }
void AdNetworks::SetHeadlessResult(ShowResult result) { State().headlessResult = result; }
ShowResult AdNetworks::HeadlessResult() { return State().headlessResult; }
const AdNetworks::Presenter& AdNetworks::CurrentPresenter() { return State().presenter; }

const std::vector<std::string>& AdNetworks::Calls() {
  AdNetworkSystem* system = AdNetworkSystem::Find();
  return system ? system->calls : kNoCalls;
}

void AdNetworks::ClearCalls() {
  if (AdNetworkSystem* system = AdNetworkSystem::Find()) system->calls.clear();
}

bool AdNetworks::IsShowing() {
  AdNetworkSystem* system = AdNetworkSystem::Find();
  return system && system->showing;
}

void AdNetworks::Reset() {
  State() = Settings{};
  // The reward amount is a separate global, so replacing the settings alone would leave it
  // changed.
  InterstitialNetwork::SetRewardAmount(InterstitialNetwork::kDefaultRewardAmount);
}
