// The mission map: pages of mission buttons with three faces (completed, next, locked) from the
// saved progress, page moves, the pick written to "SelectedLevel", and the way on to the mission
// or back to the garage through the scene loader.
#pragma once

#include <memory>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Sprite.h"
#include "platform/Text.h"
#include "platform/audio/AudioSource.h"

class MissionsManager : public Behaviour {
 public:
  static inline Handle<MissionsManager> instance;  // the mission map of the loaded scene

  // One page of the map, as the designers fill it in.
  struct MissionParent {
    Handle<GameObject> MissionsParent;    // the page's container; shown while the page is
    // Mission buttons in display order, each with a button, its face image (on the button's
    // object or below it) and a NewMissionPulse.
    std::vector<Handle<GameObject>> Missions;
    std::vector<Handle<Text>> LevelText;  // label of each mission; at least as long as Missions
  };

  Handle<AudioSource> ClickSound;      // the click of the button actions (its clip)
  int group = 3;                         // number of missions in a group: the page size [>= 1]
  std::shared_ptr<const Sprite> unlockedImage;    // face of a completed mission
  std::shared_ptr<const Sprite> NewMissionImage;  // face of the next mission to play
  std::shared_ptr<const Sprite> LockedImage;      // face of a locked mission
  Handle<GameObject> NextLevelsButton;
  Handle<GameObject> PrevLevelsButton;
  Handle<GameObject> PlayButton;           // no operation reads it
  std::vector<Handle<GameObject>> Hover;   // selection markers, one per mission index
  std::vector<MissionParent> missionparent;  // the pages, in order
  Color BlurTextColor{0.6f, 0.62f, 0.66f, 0.55f};  // label of a locked mission
  Color NonBlurTextColor = Color::White();          // label of a completed or next mission

  // ---- button actions ----
  // Stores `index` as "SelectedLevel" at once and moves the marker there.
  void SelectLevel(int index);
  void PreviousLevels();
  void NextLevels();
  void GoToGameplay();
  void BackToGarage();
  // The watch-video button has no behaviour.
  void WatchVideo();

  // ---- reads for tests and the autopilot ----
  int CurrentPage() const { return counter; }
  int PageCount() const { return static_cast<int>(missionparent.size()); }
  // The mission index of position `slot` on page `page`: missions are numbered across pages.
  int MissionIndex(int page, int slot) const;
  // A saved mission index made safe to use: values outside 0..14 give one error line naming
  // the key, and "UnlockedMission" falls back to the last mission when too high (0 when
  // negative), "SelectedLevel" to mission 0, which is always playable. Nothing is written back.
  static int CheckedUnlockedMission();
  static int CheckedSelectedLevel();

 protected:
  void Start() override;

 private:
  void CheckMissions();
  void CheckHover();
  void ShowHover();
  void ShowPage(int page, bool allMissions);
  void SetPageShown(int page, bool shown);

  int temp = 0;     // running mission index while the faces are assigned
  int counter = 0;  // the page on show
  int unlocked_ = 0;  // "UnlockedMission" as checked at start
};

// Design note: a page move only shows and hides; faces, interactable flags, label colours and
// the pulse stay as the start sequence set them. A page move that finds no page to move to
// hides nothing, so the map is never left empty; the page buttons' own rules are unchanged.
