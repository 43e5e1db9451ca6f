/*
 * Presses menu buttons by name, choosing each press from the scene, the saved preferences and the
 * live garage or map object. No plan is kept between calls: each call works out the next step
 * afresh, so a press that fails is simply tried again later. OnScene must run at every scene
 * change, because the look and briefing waits are counted from the time it stores. Press records
 * the time of each successful press, which spaces out the later ones.
 */
#include "app/MenuPlayer.h"

#include <algorithm>
#include <vector>

#include "app/RunReport.h"
#include "content/BusCatalog.h"
#include "core/gameplayUImanager.h"
#include "game/ButtonNames.h"
#include "game/MissionRules.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "garage/VehicleSelection.h"
#include "missionmap/MissionsManager.h"
#include "platform/Button.h"
#include "platform/PreferenceStore.h"
#include "platform/Time.h"
#include "platform/ads/AdNetworks.h"

MenuPlayer::MenuPlayer(const AutopilotTuning& tuning, RunReport& report) : tuning_(tuning), report_(report) {}

void MenuPlayer::OnScene() {
  sceneSince_ = Time::GameTime();
  lastPress_ = -10;
  briefingClosed_ = false;
  briefingTried_ = -1;
}

bool MenuPlayer::Press(const char* name) {
  if (!Button::PressNamed(name)) return false;
  lastPress_ = Time::GameTime();
  return true;
}

// Returns true while an advert shows even if its close button could not be pressed yet, so the
// result means "covered", not "closed". It bypasses Press, so closing an advert does not restart
// the press gap.
bool MenuPlayer::WatchAdvert() {
  if (!AdNetworks::IsShowing()) return false;
  if (Button::PressNamed(ButtonNames::HouseAdvertClose)) report_.Line("closed an advert");
  return true;
}

void MenuPlayer::Play(const std::string& scene) {
  const double now = Time::GameTime();
  if (now - sceneSince_ < tuning_.lookSeconds || now - lastPress_ < tuning_.pressGapSeconds) return;
  if (scene == SceneNames::MainMenu) {
    // The short circuit keeps this to one press per call; PLAY is tried only when neither prompt's
    // button could be pressed.
    if (Press(ButtonNames::PrivacyPolicyAccept) || Press(ButtonNames::RateUsLater)) return;
    Press(ButtonNames::Play);
  } else if (scene == SceneNames::Garage) {
    Garage();
  } else if (scene == SceneNames::LevelSelection) {
    MissionMap();
  }
}

void MenuPlayer::MissionMap() {
  const MissionsManager* map = MissionsManager::instance.Get();
  if (!map) return;
  const int unlocked = std::clamp(PreferenceStore::GetInt(PrefKeys::UnlockedMission, 0), 0, MissionRules::Last);
  // The page that holds it, from the map's own pages (missions are numbered across them).
  int page = -1;
  for (int p = 0; p < map->PageCount() && page < 0; ++p) {
    // The first page whose successor starts beyond the mission holds it: if page 1 starts at
    // mission 5, mission 4 gives page 0, while mission 5 moves on to the next test.
    if (unlocked < map->MissionIndex(p + 1, 0)) page = p;
  }
  if (page < 0) return;  // no page holds it
  if (map->CurrentPage() != page) {
    Press(map->CurrentPage() < page ? ButtonNames::NextPage : ButtonNames::PreviousPage);
    return;
  }
  const std::string mission = ButtonNames::Mission(unlocked);
  if (PreferenceStore::GetInt(PrefKeys::SelectedLevel, -1) != unlocked) {
    if (Press(mission.c_str())) return;
  }
  // Read again, so a mission button that could not be pressed never leads to playing another
  // mission.
  if (PreferenceStore::GetInt(PrefKeys::SelectedLevel, -1) == unlocked) Press(ButtonNames::Play);
}

void MenuPlayer::Garage() {
  // Steps to the bus it wants with the arrows, buys it, and chooses it, a press at a time.
  VehicleSelection* garage = VehicleSelection::instance.Get();
  const std::vector<BusModel>& buses = BusCatalog::Buses();
  if (!garage || buses.empty()) return;
  const int count = std::min(garage->VehicleCount(), static_cast<int>(buses.size()));
  const int balance = PreferenceStore::GetInt(PrefKeys::Earning, 0);
  int want = 0;
  // Ends on the last bus of the owned run, or the first unowned one if affordable: with buses 0
  // and 1 owned and bus 2 priced 500, a balance of 600 gives 2 and 400 gives 1.
  for (int i = 0; i < count; ++i) {
    if (garage->IsOwned(i)) {
      want = i;
    } else {
      if (balance >= buses[static_cast<size_t>(i)].price) want = i;
      break;  // one purchase at a time, in the garage's order
    }
  }
  if (garage->carindex < want) {
    Press(ButtonNames::NextBus);
  } else if (garage->carindex > want) {
    Press(ButtonNames::PreviousBus);
  } else if (!garage->IsOwned(want)) {
    if (Press(ButtonNames::Buy)) {
      // The price paid is taken from the drop in the saved balance, so a press that bought nothing
      // reports nothing.
      const int paid = balance - PreferenceStore::GetInt(PrefKeys::Earning, 0);
      if (paid > 0) report_.Bought(buses[static_cast<size_t>(want)].name, paid);
    }
  } else {
    Press(ButtonNames::Select);
  }
}

void MenuPlayer::CloseBriefing() {
  // Looked for a few times a second until it is pressed: a search by name every frame costs
  // more than the rest of the driving.
  const double now = Time::GameTime();
  if (briefingClosed_ || now - sceneSince_ <= tuning_.briefingReadSeconds ||
      now - lastPress_ <= tuning_.pressGapSeconds || now - briefingTried_ <= tuning_.briefingLookSeconds) {
    return;
  }
  // Set before the press, so a failed search also waits out briefingLookSeconds.
  briefingTried_ = now;
  briefingClosed_ = Press(ButtonNames::BriefingOk);
}

void MenuPlayer::LeaveResult(double completedAt) {
  const gameplayUImanager* ui = gameplayUImanager::instance.Get();
  // No press gap applies here; IsLeaving is what stops further presses.
  if (Time::GameTime() - completedAt > tuning_.resultReadSeconds && ui && !ui->IsLeaving()) {
    Press(ButtonNames::CompleteGarage);
  }
}
