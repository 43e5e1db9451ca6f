/*
 * Loads the mission map and builds the level selection screen from it: one page per district with
 * its missions' buttons, labels and difficulty stars, all registered with a MissionsManager that
 * the buttons call. Build queues the drawing of each picture as a step of its own and BuildMap
 * last, so that BuildMap finds the pictures already drawn. Missions are numbered straight through
 * all pages, and that number indexes the map's lists as well as the manager's rings. If the map
 * does not load, a message and a button back to the garage are built at once instead.
 */
#include "content/LevelSelectionScene.h"

#include <optional>
#include <string>

#include "content/LoaderPanel.h"
#include "content/MenuPalette.h"
#include "content/MenuSprites.h"
#include "content/MissionMapData.h"
#include "content/SoundSynth.h"
#include "content/UiFactory.h"
#include "frontend/LoadingManager.h"
#include "game/ButtonNames.h"
#include "game/SceneNames.h"
#include "missionmap/MissionsManager.h"
#include "missionmap/NewMissionPulse.h"
#include "platform/SceneManager.h"
#include "platform/audio/AudioSource.h"

namespace LevelSelectionScene {

namespace {

using namespace MenuPalette;
using namespace UiFactory;

constexpr float kPageWidth = 1500;   // the map of one district
constexpr float kPageHeight = 700;
constexpr float kPinSize = 180;      // a mission's button
// Larger than the button it lies under, so 30 units of it show on each side.
constexpr float kRingSize = 240;     // the selection ring around it
constexpr float kStarSize = 34;
// Shared by Build, which draws the ring ahead, and BuildMap, which asks for it again; with two
// different names the early drawing would be wasted.
constexpr const char* kRingName = "SelectedMission";

// Each district gets its own street pattern, so turning a page reads as moving across town.
void BuildStreets(Panel& page, int pageIndex) {
  const Color street{0.32f, 0.4f, 0.36f, 1.0f};
  // Spreads the pages over shifts from -150 to 149: page 0 gets -150, page 1 gets 137 - 150 = -13,
  // page 2 gets 274 - 150 = 124, and page 3 wraps to 111 - 150 = -39.
  const float shift = static_cast<float>((pageIndex * 137) % 300) - 150.0f;
  MakePanel(page, "StreetEastWest", 0, -20 + shift * 0.4f, kPageWidth, 46, street);
  MakePanel(page, "StreetNorthSouthA", -250 + shift, 0, 46, kPageHeight, street);
  MakePanel(page, "StreetNorthSouthB", 260 - shift * 0.5f, 0, 46, kPageHeight, street);
}

void BuildMissingMap(Canvas& canvas) {
  MakeText(canvas, "MapMissing", "THE MISSION MAP COULD NOT BE LOADED", 0, 60, 1500, 80, 56, kYellow);
  MakeText(canvas, "MapMissingHint", "mission_map.json is damaged; the log says where.", 0, -20, 1500, 50, 34);
}

}  // namespace

// Markers, labels and stars are indexed without a check, so each needs an entry for every mission
// of all pages together.
MissionsManager& BuildMap(const MissionMapData& map) {
  Canvas& canvas = MakeCanvas("LevelSelectionCanvas");
  MissionsManager& manager = canvas.GetGameObject().AddComponent<MissionsManager>();
  AudioSource& click = canvas.GetGameObject().AddComponent<AudioSource>();
  click.clip = SoundSynth::Get(Sounds::Click);
  manager.ClickSound = click;
  manager.group = map.group;
  // The sprite, colour and symbol here have to match those of Build's steps, or the pictures would
  // be drawn in this step after all.
  manager.unlockedImage = MenuSprites::MissionBadge(map.completed.sprite, map.completed.color, MenuSprites::Badge::Check);
  manager.NewMissionImage = MenuSprites::MissionBadge(map.next.sprite, map.next.color, MenuSprites::Badge::Play);
  manager.LockedImage = MenuSprites::MissionBadge(map.locked.sprite, map.locked.color, MenuSprites::Badge::Lock);
  manager.BlurTextColor = map.BlurTextColor;
  manager.NonBlurTextColor = map.NonBlurTextColor;
  const auto ring = MenuSprites::Ring(kRingName, kYellow);
  const auto starOn = MenuSprites::Star(true);
  const auto starOff = MenuSprites::Star(false);

  MakePanel(canvas, "Background", 0, 0, 1920, 1080, {0.1f, 0.13f, 0.2f, 1.0f});
  MakeText(canvas, "Title", "SELECT MISSION", 0, 470, 1000, 100, 76, kYellow).SetAnchor(Anchor::Top());
  Button& back = MakeButton(canvas, ButtonNames::Back, "BACK", -790, 470, 260, 90, Bind(manager, &MissionsManager::BackToGarage));
  back.color = kSlate;
  back.SetAnchor(Anchor::TopLeft());

  // Counts on across pages and is not reset: if the first page has 5 missions, the second page's
  // first is mission 5.
  int mission = 0;
  for (size_t p = 0; p < map.pages.size(); ++p) {
    const MissionMapPage& pageData = map.pages[p];
    Panel& page = MakePanel(canvas, "Page" + std::to_string(p + 1), 0, -10, kPageWidth, kPageHeight,
                            {0.2f, 0.3f, 0.26f, 1.0f});
    BuildStreets(page, static_cast<int>(p));
    MakeText(page, "PageTitle", pageData.title, 0, 308, 900, 70, 52);
    MakeText(page, "PageNumber",
             "DISTRICT " + std::to_string(p + 1) + " OF " + std::to_string(map.pages.size()), 0, 258, 600, 36, 28,
             {0.85f, 0.9f, 0.86f, 0.8f});

    MissionsManager::MissionParent record;
    record.MissionsParent = page.GetGameObject();
    for (int j = 0; j < pageData.missions; ++j, ++mission) {
      const auto m = static_cast<size_t>(mission);
      const Vector2 pin = map.markers[m];
      const std::string name = ButtonNames::Mission(mission);

      // The ring first, so the button draws over it.
      Image& marker = MakeImage(page, name + "Hover", pin.x, pin.y, kRingSize, kRingSize);
      marker.sprite = ring;
      // One flat list over all pages, indexed by mission number, whereas the buttons and labels go
      // into their page's own record.
      manager.Hover.emplace_back(marker.GetGameObject());

      Button& button = MakeButton(page, name, "", pin.x, pin.y, kPinSize, kPinSize,
                                  [h = Handle<MissionsManager>(manager), mission] {
                                    if (MissionsManager* mm = h.Get()) mm->SelectLevel(mission);
                                  });
      // The button itself is invisible and only takes the press; what is seen is the face image
      // inside it, which starts as locked on every mission.
      button.color = Color::Clear();
      MakeImage(button, name + "Face", 0, 0, kPinSize, kPinSize).sprite = manager.LockedImage;
      button.GetGameObject().AddComponent<NewMissionPulse>();
      record.Missions.emplace_back(button.GetGameObject());

      Text& label = MakeText(page, name + "Label", map.labels[m], pin.x, pin.y - 125, 320, 50, 36);
      record.LevelText.emplace_back(label);
      // The stars rate how hard the mission is, nothing earned: they say so, on every mission.
      Text& caption = MakeText(page, name + "Difficulty", "DIFFICULTY", pin.x - 140, pin.y - 170, 150, 34, 22,
                               {0.85f, 0.9f, 0.86f, 0.85f});
      caption.align = TextAlign::Right;
      for (int s = 0; s < MissionMapFile::MaxStars; ++s) {
        // Stars are 40 apart with the second one on the pin's centre: s = 0, 1, 2 lie at -40, 0
        // and 40. Those past the mission's rating are drawn unlit, so the row keeps its length.
        MakeImage(page, name + "Star" + std::to_string(s + 1), pin.x + (static_cast<float>(s) - 1.0f) * 40.0f,
                  pin.y - 170, kStarSize, kStarSize)
            .sprite = s < map.stars[m] ? starOn : starOff;
      }
    }
    // Moved in only when the page is complete; `record` is made afresh for the next page.
    manager.missionparent.push_back(std::move(record));
  }

  Button& prev = MakeButton(canvas, ButtonNames::PreviousPage, "<", -860, -10, 120, 240,
                            Bind(manager, &MissionsManager::PreviousLevels));
  Button& next = MakeButton(canvas, ButtonNames::NextPage, ">", 860, -10, 120, 240,
                            Bind(manager, &MissionsManager::NextLevels));
  Button& play = MakeButton(canvas, ButtonNames::Play, "PLAY", 0, -465, 440, 110, Bind(manager, &MissionsManager::GoToGameplay));
  play.color = kGreen;
  prev.SetAnchor(Anchor::Left());
  next.SetAnchor(Anchor::Right());
  play.SetAnchor(Anchor::Bottom());
  manager.PrevLevelsButton = prev.GetGameObject();
  manager.NextLevelsButton = next.GetGameObject();
  manager.PlayButton = play.GetGameObject();
  return manager;
}

void Build(SceneBuild& build) {
  const std::optional<MissionMapData> map = MissionMapFile::Load();
  if (!map) {
    Canvas& canvas = MakeCanvas("LevelSelectionCanvas");
    MakePanel(canvas, "Background", 0, 0, 1920, 1080, {0.1f, 0.13f, 0.2f, 1.0f});
    BuildMissingMap(canvas);
    MakeButton(canvas, ButtonNames::Back, "BACK TO GARAGE", 0, -200, 520, 100, [] {
      if (LoadingManager* loader = LoadingManager::instance.Get()) loader->LoadScene(SceneNames::Garage);
    });
    LoaderPanel::Build();
    return;
  }
  // The pictures are drawn on their first use in a run, each in a slice of its own.
  const MissionMapFace faces[] = {map->completed, map->next, map->locked};
  // Paired by index with the faces above: completed with the check, next with play, locked with
  // the lock.
  const MenuSprites::Badge symbols[] = {MenuSprites::Badge::Check, MenuSprites::Badge::Play, MenuSprites::Badge::Lock};
  for (int i = 0; i < 3; ++i) {
    // The results are dropped, since the step is there only to have the picture drawn. Face and
    // symbol are captured by value because both arrays end with Build.
    build.AddStep([face = faces[i], symbol = symbols[i]] { MenuSprites::MissionBadge(face.sprite, face.color, symbol); });
  }
  build.AddStep([] { MenuSprites::Ring(kRingName, kYellow); });
  build.AddStep([] { MenuSprites::Star(true); });
  build.AddStep([] { MenuSprites::Star(false); });
  // The step takes its own copy of the map, because the local one is gone once Build returns.
  build.AddStep([m = *map] {
    BuildMap(m);
    LoaderPanel::Build();
  });
}

}  // namespace LevelSelectionScene
