// The autopilot's menu player on the mission map the designers' file builds: it finds the page
// that holds the newest unlocked mission from the map's own pages, however many missions a
// page holds, pages toward it from wherever the map shows, and picks that mission.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "app/AutopilotTuning.h"
#include "app/MenuPlayer.h"
#include "app/RunReport.h"
#include "content/LevelSelectionScene.h"
#include "content/MissionMapData.h"
#include "game/MissionRules.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "missionmap/MissionsManager.h"
#include "platform/Object.h"
#include "platform/PreferenceStore.h"

namespace {

class MenuPlayerOnTheMap : public EngineTest {
 protected:
  std::ostringstream out;

  // The game's own map, its missions laid out `group` to a page.
  static MissionMapData MapOfPagesOf(int group) {
    std::optional<MissionMapData> map = MissionMapFile::Load();
    EXPECT_TRUE(map.has_value());
    if (!map) return {};
    map->group = group;
    map->pages.clear();
    for (int first = 0; first < MissionRules::Count; first += group) {
      map->pages.push_back({"District " + std::to_string(first / group + 1), group});
    }
    return *map;
  }
};

TEST_F(MenuPlayerOnTheMap, PagesToTheNewestUnlockedMissionAndPicksItWhateverThePageSize) {
  struct Case {
    int group;     // missions a page
    int unlocked;  // the newest unlocked mission
    int showing;   // the page the map shows when the player looks
    int page;      // the page that holds the mission
  };
  const Case cases[] = {
      {3, 7, 0, 2},  {3, 1, 4, 0},  {1, 7, 2, 7},   {1, 14, 0, 14},
      {5, 12, 0, 2}, {5, 3, 2, 0},  {15, 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pages of " + std::to_string(c.group) + ", mission " + std::to_string(c.unlocked) +
                 " from page " + std::to_string(c.showing));
    PreferenceStore::SetInt(PrefKeys::UnlockedMission, c.unlocked);
    PreferenceStore::SetInt(PrefKeys::SelectedLevel, 0);
    MissionsManager& map = LevelSelectionScene::BuildMap(MapOfPagesOf(c.group));
    Frames(1);
    ASSERT_EQ(MissionsManager::instance.Get(), &map);
    // The map opens on the mission's page; move it to the page the case starts from.
    while (map.CurrentPage() > c.showing) map.PreviousLevels();
    while (map.CurrentPage() < c.showing) map.NextLevels();
    ASSERT_EQ(map.CurrentPage(), c.showing);

    RunReport report(1, out);
    MenuPlayer player(AutopilotTuning{}, report);
    player.OnScene();
    // A press every 0.4 s at most: time for every page move and the pick, and a little more.
    const int frames = static_cast<int>((std::abs(c.page - c.showing) + 3) * 0.5 * 60) + 60;
    for (int i = 0; i < frames && PreferenceStore::GetInt(PrefKeys::SelectedLevel, -1) != c.unlocked; ++i) {
      player.Play(SceneNames::LevelSelection);
      Frames(1);
    }
    EXPECT_EQ(map.CurrentPage(), c.page);
    EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::SelectedLevel, -1), c.unlocked);
    Object::Destroy(map.GetGameObject());
    Frames(1);
  }
}

}  // namespace
