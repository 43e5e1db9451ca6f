/*
 * Builds a mission map of fifteen missions on five pages and checks what MissionsManager makes of
 * the saved progress and pick. Make writes both preferences, wires the buttons, labels and
 * markers, and then runs one frame in which the manager starts and reads them. The helpers read
 * the result from sprites and active flags, so the tests judge what a player would see. Tests that
 * loop destroy the map and run a frame before building the next one, while preferences, pause
 * state and time scale are global and carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "content/SoundSynth.h"
#include "content/UiFactory.h"
#include "frontend/LoadingManager.h"
#include "game/PrefKeys.h"
#include "missionmap/MissionsManager.h"
#include "missionmap/NewMissionPulse.h"
#include "platform/Debug.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"

namespace {

// Five pages of three missions, as the game's map has: each mission a button with a face image
// below it, a pulse and a label, a marker per mission, both page buttons shown as the scene shows them.
class MissionMap : public EngineTest {
 protected:
  static constexpr int kPages = 5;
  static constexpr int kGroup = 3;

  MissionsManager& Make(int unlocked, int selected = 0) {
    // Both keys are written before the manager exists, because it takes its opening page, faces
    // and marker from them when it starts.
    PreferenceStore::SetInt(PrefKeys::UnlockedMission, unlocked);
    PreferenceStore::SetInt(PrefKeys::SelectedLevel, selected);
    Canvas& canvas = UiFactory::MakeCanvas("map");
    MissionsManager& m = canvas.GetGameObject().AddComponent<MissionsManager>();
    AudioSource& click = canvas.GetGameObject().AddComponent<AudioSource>();
    click.clip = SoundSynth::Get(Sounds::Click);
    m.ClickSound = click;
    m.group = kGroup;
    m.unlockedImage = done_;
    m.NewMissionImage = fresh_;
    m.LockedImage = locked_;
    m.BlurTextColor = kBlur;
    m.NonBlurTextColor = kClear;
    for (int p = 0; p < kPages; ++p) {
      Panel& page = UiFactory::MakePanel(canvas, "page" + std::to_string(p), 0, 0, 100, 100);
      MissionsManager::MissionParent record;
      record.MissionsParent = page.GetGameObject();
      for (int j = 0; j < kGroup; ++j) {
        // Missions are numbered straight through the pages: page 2, slot 1 is mission 7. Hover is
        // filled in the same order, so it can be indexed by this number.
        const int index = p * kGroup + j;
        // The index is captured by value because it changes with each turn of the loop. The
        // manager is captured by reference, so a button may be pressed only while its map exists.
        Button& b = UiFactory::MakeButton(page, "m", "", 0, 0, 10, 10, [&m, index] { m.SelectLevel(index); });
        UiFactory::MakeImage(b, "face", 0, 0, 10, 10);
        b.GetGameObject().AddComponent<NewMissionPulse>();
        record.Missions.emplace_back(b.GetGameObject());
        record.LevelText.emplace_back(UiFactory::MakeText(page, "label", "", 0, 0, 10, 10));
        m.Hover.emplace_back(UiFactory::MakeImage(page, "hover", 0, 0, 10, 10).GetGameObject());
      }
      // Added only once its lists are full, since push_back stores a copy and later changes to
      // record would be lost.
      m.missionparent.push_back(record);
    }
    m.NextLevelsButton = UiFactory::MakeButton(canvas, "next", ">", 0, 0, 10, 10).GetGameObject();
    m.PrevLevelsButton = UiFactory::MakeButton(canvas, "prev", "<", 0, 0, 10, 10).GetGameObject();
    map_ = &m;
    // The manager starts in this frame, so everything it reads has to be wired above this point.
    Frames(1);
    return m;
  }

  // Splits the running number into page and slot, so 7 gives page 2, slot 1. Valid from 0 to 14,
  // and only after Make has set map_.
  GameObject& Mission(int index) const {
    return *map_->missionparent[static_cast<size_t>(index / kGroup)].Missions[static_cast<size_t>(index % kGroup)];
  }
  Text& Label(int index) const {
    return *map_->missionparent[static_cast<size_t>(index / kGroup)].LevelText[static_cast<size_t>(index % kGroup)];
  }
  // One letter a mission: C completed, N next to play, L locked, read from what it shows.
  std::string Faces() const {
    std::string out;
    for (int i = 0; i < kPages * kGroup; ++i) {
      // The true argument takes in inactive objects, without which the faces on hidden pages could
      // not be read.
      const Image& face = *Mission(i).GetComponentInChildren<Image>(true);
      // A face with none of the three sprites gives '?', which matches no expected string.
      out += face.sprite == done_ ? 'C' : face.sprite == fresh_ ? 'N' : face.sprite == locked_ ? 'L' : '?';
    }
    return out;
  }
  // The pages on show, as their indices.
  std::string PagesShown() const {
    std::string out;
    for (int p = 0; p < kPages; ++p) {
      // The digits are run together, so two pages on show would read "01" and none would read as
      // empty. Comparing with a single digit thus proves that exactly one page is shown.
      if (map_->missionparent[static_cast<size_t>(p)].MissionsParent->ActiveSelf()) out += std::to_string(p);
    }
    return out;
  }
  // The markers shown, as their mission indices.
  std::vector<int> MarkersShown() const {
    std::vector<int> out;
    for (size_t i = 0; i < map_->Hover.size(); ++i) {
      // Reads the marker's own flag, not whether its page is shown, so a marker on a hidden page
      // still counts.
      if (map_->Hover[i]->ActiveSelf()) out.push_back(static_cast<int>(i));
    }
    return out;
  }
  bool NextShown() const { return map_->NextLevelsButton->ActiveSelf(); }
  bool PrevShown() const { return map_->PrevLevelsButton->ActiveSelf(); }
  void Press(const std::string& moves) {
    // Any character other than '>' counts as a step back.
    for (char c : moves) c == '>' ? map_->NextLevels() : map_->PreviousLevels();
  }
  int Clicks() {
    auto* heard = dynamic_cast<NullAudioBackend*>(&AudioSystem::Get().Backend());
    int n = 0;
    // Picks out the click by its clip, so other sounds do not disturb the count.
    for (const auto& play : heard->Plays()) n += play.clip == Sounds::Click ? 1 : 0;
    return n;
  }

  static constexpr Color kBlur{0.5f, 0.5f, 0.5f, 0.4f};
  static constexpr Color kClear{1, 1, 1, 1};
  // The three sprites carry no picture and are told apart by pointer, so each needs an object of
  // its own.
  std::shared_ptr<const Sprite> done_ = std::make_shared<Sprite>(Sprite{"done", nullptr});
  std::shared_ptr<const Sprite> fresh_ = std::make_shared<Sprite>(Sprite{"new", nullptr});
  std::shared_ptr<const Sprite> locked_ = std::make_shared<Sprite>(Sprite{"locked", nullptr});
  MissionsManager* map_ = nullptr;
};

}  // namespace

TEST_F(MissionMap, FacesFlagsAndPageFollowTheProgress) {
  struct Case {
    int unlocked;
    const char* faces;
    int page;
    bool prevShown;  // both page buttons start shown, as the scene has them
  };
  // Missions below the unlocked number are completed, the one equal to it is next, and those above
  // are locked. The map opens on the page of the next mission: 3 / 3 gives page 1, 7 / 3 gives 2
  // and 14 / 3 gives 4.
  const Case cases[] = {
      {0, "NLLLLLLLLLLLLLL", 0, false},  // fresh progress
      {2, "CCNLLLLLLLLLLLL", 0, false},
      {3, "CCCNLLLLLLLLLLL", 1, true},   // the start leaves the previous-page button as it was
      {7, "CCCCCCCNLLLLLLL", 2, true},
      {14, "CCCCCCCCCCCCCCN", 4, true},  // the last mission
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("UnlockedMission " + std::to_string(c.unlocked));
    // Opened before Make, because the page is logged during the frame that Make runs.
    LogCapture log;
    MissionsManager& m = Make(c.unlocked);
    EXPECT_EQ(Faces(), c.faces);
    EXPECT_EQ(m.CurrentPage(), c.page);
    EXPECT_EQ(PagesShown(), std::to_string(c.page));
    EXPECT_TRUE(log.ContainsInfo("Counter" + std::to_string(c.page)));
    EXPECT_EQ(PrevShown(), c.prevShown);
    EXPECT_TRUE(NextShown()) << "the start never touches the next-page button";
    for (int i = 0; i < kPages * kGroup; ++i) {
      const bool open = c.faces[i] != 'L';
      EXPECT_EQ(Mission(i).GetComponent<Button>()->IsInteractable(), open) << "mission " << i;
      EXPECT_EQ(Label(i).color, open ? kClear : kBlur) << "mission " << i;
      EXPECT_EQ(Mission(i).GetComponent<NewMissionPulse>()->IsEnabled(), c.faces[i] == 'N') << "mission " << i;
      EXPECT_EQ(Mission(i).ActiveSelf(), i / kGroup == c.page) << "only the page on show has its missions shown";
    }
    Object::Destroy(m.GetGameObject());
    Frames(1);
  }
}

TEST_F(MissionMap, PageMovesShowOnePageAndNeverLeaveTheMapEmpty) {
  struct Case {
    int unlocked;
    const char* presses;  // '>' next page, '<' previous page
    const char* pagesShown;
    bool nextShown;
    bool prevShown;
  };
  // Presses beyond either end are dropped, not saved up: from page 0, "<<>" ends on page 1.
  const Case cases[] = {
      {0, ">", "1", true, true},
      {0, ">>>>", "4", false, true},
      {0, ">>>>>", "4", false, true},   // next on the last page: the last page stays
      {14, ">", "4", false, true},
      {14, "<", "3", true, true},
      {14, "<<<<", "0", true, false},
      {3, "<", "0", true, false},
      {0, "<", "0", true, false},       // previous on page 0: page 0 stays
      {0, "<<>", "1", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unlocked) + " then " + c.presses);
    MissionsManager& m = Make(c.unlocked);
    // Taken before the presses, so the comparison covers all fifteen missions, including those on
    // hidden pages.
    const std::string facesBefore = Faces();
    Press(c.presses);
    EXPECT_EQ(PagesShown(), c.pagesShown);
    EXPECT_EQ(std::to_string(m.CurrentPage()), c.pagesShown);
    EXPECT_EQ(NextShown(), c.nextShown);
    EXPECT_EQ(PrevShown(), c.prevShown);
    EXPECT_EQ(Faces(), facesBefore) << "a page move changes no face";
    const int page = m.CurrentPage();
    for (int j = 0; j < kGroup; ++j) {
      EXPECT_TRUE(Mission(page * kGroup + j).ActiveSelf()) << "every mission of the page on show is shown";
    }
    Object::Destroy(m.GetGameObject());
    Frames(1);
  }
}

TEST_F(MissionMap, APageMoveKeepsLockedMissionsLockedAndLogsTheNewPage) {
  // With one mission completed, missions 0 and 1 are open, and mission 3, the first on page 1, is
  // locked.
  MissionsManager& m = Make(1);
  LogCapture log;
  m.NextLevels();
  EXPECT_TRUE(log.ContainsInfo("Counter = 1"));
  EXPECT_TRUE(Mission(3).ActiveSelf());
  EXPECT_FALSE(Mission(3).GetComponent<Button>()->IsInteractable());
  EXPECT_FALSE(Mission(3).GetComponent<Button>()->Press()) << "a locked mission cannot be picked";
  // Make stored 0, so this shows that the refused press did not write 3.
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::SelectedLevel, -1), 0);
}

TEST_F(MissionMap, SelectingStoresThePickAtOnceAndMovesTheOneMarker) {
  // Six completed missions open the map on page 2, while the stored pick, mission 1, lies on page
  // 0.
  Make(6, 1);
  EXPECT_EQ(MarkersShown(), std::vector<int>{1}) << "the stored pick's marker, though its page is hidden";
  map_->PreviousLevels();  // to page 1
  // Counted after the page move, so a sound from that move cannot pass for the sound of the pick.
  const int clicksBefore = Clicks();
  // Mission 4 is already completed, and completed missions can be picked again.
  ASSERT_TRUE(Mission(4).GetComponent<Button>()->Press());
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::SelectedLevel), 4);
  EXPECT_EQ(MarkersShown(), std::vector<int>{4});
  EXPECT_GT(Clicks(), clicksBefore);
}

TEST_F(MissionMap, SavedIndicesOutsideTheMissionsFallBackWithOneErrorLine) {
  struct Case {
    int unlocked;
    int selected;
    const char* faces;
    int marker;
    const char* key;  // named in the one error line
  };
  // Valid indices run from 0 to 14, so 15 is the first one past the end. Progress of 20 is shown
  // as 14 and -3 as 0, while a bad pick falls back to mission 0 and leaves the faces alone.
  const Case cases[] = {
      {20, 0, "CCCCCCCCCCCCCCN", 0, "UnlockedMission"},  // too high: every mission open
      {-3, 0, "NLLLLLLLLLLLLLL", 0, "UnlockedMission"},
      {5, 15, "CCCCCNLLLLLLLLL", 0, "SelectedLevel"},     // mission 0 is always playable
      {5, -1, "CCCCCNLLLLLLLLL", 0, "SelectedLevel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unlocked) + "/" + std::to_string(c.selected));
    LogCapture log;
    MissionsManager& m = Make(c.unlocked, c.selected);
    EXPECT_EQ(Faces(), c.faces);
    EXPECT_EQ(MarkersShown(), std::vector<int>{c.marker});
    int lines = 0;
    for (const LogRecord& r : log.Records()) {
      lines += r.level == LogLevel::Error && r.text.find(c.key) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);
    // The fallback affects only what is shown; the stored number stays as it was.
    EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::UnlockedMission), c.unlocked) << "nothing saved is overwritten";
    EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::SelectedLevel), c.selected);
    Object::Destroy(m.GetGameObject());
    Frames(1);
  }
}

TEST_F(MissionMap, StartsWithTheSavedSoundSettingAndNormalTime) {
  struct Case {
    int sound;
    bool pausedBefore;
    bool paused;
  };
  // Each case begins with the opposite pause state, so the expected one can only come from the
  // manager. Sound 0 lets audio play, and 1 and 2 pause it.
  const Case cases[] = {{0, true, false}, {1, false, true}, {2, false, true}};
  for (const Case& c : cases) {
    PreferenceStore::SetInt(PrefKeys::Sound, c.sound);
    AudioListener::SetPause(c.pausedBefore);
    // Time is stopped beforehand, as after leaving a paused game, so the scale of 1 checked below
    // must have been set by the manager.
    Time::SetTimeScale(0);
    MissionsManager& m = Make(0);
    EXPECT_EQ(AudioListener::IsPaused(), c.paused) << "Sound " << c.sound;
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    Object::Destroy(m.GetGameObject());
    Frames(1);
  }
}

TEST_F(MissionMap, PlayAndBackLeaveThroughTheLoader) {
  struct Case {
    // A member pointer lets both buttons' actions share one loop body.
    void (MissionsManager::*action)();
    const char* scene;
  };
  const Case cases[] = {{&MissionsManager::GoToGameplay, "Gameplay"}, {&MissionsManager::BackToGarage, "Garage"}};
  for (const Case& c : cases) {
    // Made before the map and renewed for each case, so the scene name read below cannot be left
    // over from the case before.
    LoadingManager& loader = GameObject::Create("loader").AddComponent<LoadingManager>();
    MissionsManager& m = Make(0);
    (m.*c.action)();
    EXPECT_EQ(loader.RequestedScene(), c.scene);
    Object::Destroy(m.GetGameObject());
    Object::Destroy(loader.GetGameObject());
    Frames(1);
  }
}
