/*
 * Builds the mission map from the saved progress, then moves between its pages. Start reads the
 * unlocked index once, derives the opening page from it, has CheckMissions assign the faces and
 * finally places the selection marker. From then on `counter` names the page on show, and the page
 * actions switch only containers, mission objects and the two page buttons. The pick is passed on
 * through PreferenceStore, and scene changes go through LoadingManager.
 */
#include "missionmap/MissionsManager.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "game/MissionRules.h"
#include "game/PrefKeys.h"
#include "frontend/LoadingManager.h"
#include "game/SavedIndex.h"
#include "game/SceneNames.h"
#include "game/ScreenSound.h"
#include "missionmap/NewMissionPulse.h"
#include "platform/AudioListener.h"
#include "platform/Button.h"
#include "platform/Debug.h"
#include "platform/Image.h"
#include "platform/PreferenceStore.h"
#include "platform/Time.h"

namespace {

// Gives null both for an index outside the list and for a handle with no object, so one null test
// covers both.
template <class T>
T* At(const std::vector<Handle<T>>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)].Get();
}

void LoadThroughLoader(const char* scene) {
  if (LoadingManager* loader = LoadingManager::instance.Get()) {
    loader->LoadScene(scene);
  } else {
    Debug::LogError(std::string("MissionsManager: no scene loader here to load '") + scene + "'");
  }
}

}  // namespace

int MissionsManager::CheckedUnlockedMission() { return SavedIndex::UnlockedMission("MissionsManager"); }

int MissionsManager::CheckedSelectedLevel() { return SavedIndex::SelectedLevel("MissionsManager"); }

int MissionsManager::MissionIndex(int page, int slot) const {
  // Adds up the real sizes of the earlier pages, so pages may differ in length: with pages of 3, 3
  // and 3, page 2 slot 1 gives 3 + 3 + 1 = 7.
  int index = 0;
  for (int i = 0; i < page && i < PageCount(); ++i) {
    index += static_cast<int>(missionparent[static_cast<size_t>(i)].Missions.size());
  }
  return index + slot;
}

void MissionsManager::Start() {
  instance = this;
  assert(group >= 1 && "the mission map's page size is checked when its content loads");
  // In builds where the assert compiles away, this still keeps the divisions by `group` from
  // dividing by zero.
  group = std::max(group, 1);

  // CheckMissions counts on from the value it finds here, so this must come before that call.
  temp = 0;
  Time::SetTimeScale(1.0f);
  AudioListener::SetPause(false);
  ScreenSound::FollowSavedChoice();
  unlocked_ = CheckedUnlockedMission();  // read once, so a bad value gives one error line
  // Integer division picks the page: with a group of 3, unlocked mission 2 opens page 0 and
  // mission 4 opens page 1.
  counter = unlocked_ / group;
  Debug::Log("Counter" + std::to_string(counter));
  CheckMissions();
  CheckHover();
}

void MissionsManager::CheckMissions() {
  // Pass 1: every mission locked and hidden, every page hidden.
  for (MissionParent& page : missionparent) {
    for (size_t j = 0; j < page.Missions.size(); ++j) {
      GameObject* mission = page.Missions[j].Get();
      if (!mission) continue;
      if (Image* face = mission->GetComponentInChildren<Image>(true)) face->sprite = LockedImage;
      if (Button* button = mission->GetComponent<Button>()) button->SetInteractable(false);
      if (Text* label = At(page.LevelText, static_cast<int>(j))) label->color = BlurTextColor;
      mission->SetActive(false);
      if (NewMissionPulse* pulse = mission->GetComponent<NewMissionPulse>()) pulse->SetEnabled(false);
    }
    SetShown(page.MissionsParent, false);
  }

  // Pass 2: faces from the progress; `temp` walks the mission indices.
  const int unlocked = unlocked_;
  for (MissionParent& page : missionparent) {
    // `temp` advances for empty slots too, so the missions after them keep their index. With
    // unlocked at 4, missions 0 to 3 get the completed face, 4 gets the new-mission face and its
    // pulse, and 5 onwards stay as pass 1 left them.
    for (size_t j = 0; j < page.Missions.size(); ++j, ++temp) {
      GameObject* mission = page.Missions[j].Get();
      if (!mission || temp > unlocked) continue;
      Image* face = mission->GetComponentInChildren<Image>(true);
      Button* button = mission->GetComponent<Button>();
      Text* label = At(page.LevelText, static_cast<int>(j));
      if (face) face->sprite = temp < unlocked ? unlockedImage : NewMissionImage;
      if (button) button->SetInteractable(true);
      if (label) label->color = NonBlurTextColor;
      if (temp == unlocked) {
        if (NewMissionPulse* pulse = mission->GetComponent<NewMissionPulse>()) pulse->SetEnabled(true);
        // The fixed bound 2 is the first page's last mission for pages of three.
        if (unlocked <= 2) SetShown(PrevLevelsButton, false);
      }
    }
  }

  // Pass 3: the page of the next mission, with `group` of its missions.
  ShowPage(unlocked / group, false);
}

void MissionsManager::ShowPage(int page, bool allMissions) {
  if (page < 0 || page >= PageCount()) return;
  MissionParent& p = missionparent[static_cast<size_t>(page)];
  SetShown(p.MissionsParent, true);
  // The opening page activates only its first `group` missions, while a page move activates the
  // whole page. Hiding a page later switches off just its container, so its missions keep their
  // own active state.
  const int count = allMissions ? static_cast<int>(p.Missions.size())
                                : std::min(group, static_cast<int>(p.Missions.size()));
  for (int j = 0; j < count; ++j) SetShown(p.Missions[static_cast<size_t>(j)], true);
}

void MissionsManager::SetPageShown(int page, bool shown) {
  if (page < 0 || page >= PageCount()) return;
  SetShown(missionparent[static_cast<size_t>(page)].MissionsParent, shown);
}

void MissionsManager::CheckHover() {
  // Every marker goes off before one comes on, so at most one shows. An index past the end of
  // Hover leaves them all off.
  for (const Handle<GameObject>& marker : Hover) SetShown(marker, false);
  SetShown(At(Hover, CheckedSelectedLevel()), true);
}

void MissionsManager::ShowHover() { CheckHover(); }

void MissionsManager::SelectLevel(int index) {
  ScreenSound::Click(ClickSound);
  // Must be stored before ShowHover, which reads the selection back from the store; in the other
  // order the marker would stay on the old mission.
  PreferenceStore::SetInt(PrefKeys::SelectedLevel, index);
  ShowHover();
}

void MissionsManager::PreviousLevels() {
  ScreenSound::Click(ClickSound);
  if (counter != 0) {
    // Hides the old page while `counter` still names it; after the step this would hide the wrong
    // one.
    SetPageShown(counter, false);
    --counter;
    Debug::Log("Counter = " + std::to_string(counter));
    ShowPage(counter, true);
    if (counter == 0) SetShown(PrevLevelsButton, false);
  } else {
    // No page before this one: the page on show stays.
    SetShown(PrevLevelsButton, false);
  }
  // Tested after the move: going back from page 2 of three leaves `counter` at 1, below 2, so the
  // next button returns.
  if (counter < PageCount() - 1) SetShown(NextLevelsButton, true);
}

void MissionsManager::NextLevels() {
  ScreenSound::Click(ClickSound);
  if (counter < PageCount() - 1) {
    SetPageShown(counter, false);
    ++counter;
    Debug::Log("Counter = " + std::to_string(counter));
    ShowPage(counter, true);
  }
  // On the last page nothing moves, and the page on show stays.
  if (counter >= PageCount() - 1) SetShown(NextLevelsButton, false);
  // Also runs when nothing moved, so on the last of several pages the way back is still offered; a
  // single-page map stays at 0 and skips it.
  if (counter >= 1) SetShown(PrevLevelsButton, true);
}

void MissionsManager::GoToGameplay() {
  ScreenSound::Click(ClickSound);
  LoadThroughLoader(SceneNames::Gameplay);
}

void MissionsManager::BackToGarage() {
  ScreenSound::Click(ClickSound);
  LoadThroughLoader(SceneNames::Garage);
}

void MissionsManager::WatchVideo() {}
