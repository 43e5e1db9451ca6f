// The "MainMenu" and "LevelSelection" scenes as the game builds them from the shipped data,
// with the main menu's controls page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "content/ContentData.h"
#include "content/MenuLinks.h"
#include "content/ControlsPage.h"
#include "content/Scenes.h"
#include "frontend/ControlsMenu.h"
#include "game/ControlBindings.h"
#include "game/ButtonNames.h"
#include "game/PrefKeys.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Text.h"
#include "platform/Widget.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "render/logic/UiFocus.h"
#include "render/logic/UiLayout.h"

namespace {

// Runs the main menu and the mission map as built from the shipped data, pressing buttons by
// object name and reading back labels, stored preferences, opened addresses and the active scene.
// The fixture registers the scenes once for each test, and Load may be called again to act as
// another visit, with preferences carrying over between visits. Changes of scene take time, so
// ArrivesAt runs frames until the new one is active. The last test also feeds keys, pad buttons
// and focus moves, each of which needs frames to take effect.
struct Rect {
  float minX, minY, maxX, maxY;
};

// Where a widget lies on the 1920 x 1080 canvas: positions add up from the parents' centres.
Rect OnCanvas(const Widget& w) {
  Vector2 centre = w.Position();
  // A parent without a Widget has no place of its own and adds nothing.
  for (const Transform* t = w.GetTransform().Parent(); t; t = t->Parent()) {
    if (const Widget* parent = t->GetGameObject().GetComponent<Widget>()) centre = centre + parent->Position();
  }
  return {centre.x - w.Size().x / 2, centre.y - w.Size().y / 2, centre.x + w.Size().x / 2, centre.y + w.Size().y / 2};
}

class MenuScenes : public EngineTest {
 protected:
  MenuScenes() { RegisterScenes(ContentOptions{}); }

  void Load(const char* scene) {
    ASSERT_TRUE(SceneManager::LoadScene(scene));
    Frames(1);
  }
  // An object of the running scene by name, shown or hidden.
  GameObject* Find(const char* name) {
    // Hidden objects count as found, which lets tests ask about closed panels and about map pages
    // that are not open.
    for (const auto& o : engine().ActiveScene().Objects()) {
      if (o->Name() == name) return o.get();
    }
    ADD_FAILURE() << "no object named " << name;
    return nullptr;
  }
  bool Shown(const char* name) {
    GameObject* o = Find(name);
    return o && o->ActiveInHierarchy();
  }
  std::string TextOf(const char* name) {
    GameObject* o = Find(name);
    return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text : "(none)";
  }
  // Asks whether a button would take a press without pressing it, so nothing in the scene changes.
  bool Interactable(const char* name) {
    GameObject* o = Find(name);
    return o && o->GetComponent<Button>() && o->GetComponent<Button>()->IsInteractable();
  }
  bool Press(const char* name) {
    GameObject* o = Find(name);
    return o && o->GetComponent<Button>() && o->GetComponent<Button>()->Press();
  }
  // Runs frames until `scene` is active, for at most `seconds`.
  bool ArrivesAt(const char* scene, double seconds = 4) {
    // Four seconds are at most 240 frames. The loop stops as soon as the scene is active, so a
    // generous limit costs time only when the scene never comes.
    for (int i = 0; i < static_cast<int>(seconds * 60) && SceneManager::ActiveSceneName() != scene; ++i) Frames(1);
    return SceneManager::ActiveSceneName() == scene;
  }
  // The shown buttons of a canvas: each lies on the canvas and none covers another.
  void ExpectTidyButtons(const char* canvasName) {
    GameObject* canvas = Find(canvasName);
    ASSERT_NE(canvas, nullptr);
    std::vector<Button*> buttons = canvas->GetComponentsInChildren<Button>();
    // Guards the loops below, which would pass on an empty list.
    ASSERT_GE(buttons.size(), 4u) << canvasName;
    for (size_t i = 0; i < buttons.size(); ++i) {
      const Rect a = OnCanvas(*buttons[i]);
      const std::string name = buttons[i]->GetGameObject().Name();
      EXPECT_TRUE(a.minX >= -960 && a.maxX <= 960 && a.minY >= -540 && a.maxY <= 540) << name << " leaves the screen";
      // Starting after i compares each pair once and never a button with itself.
      for (size_t k = i + 1; k < buttons.size(); ++k) {
        const Rect b = OnCanvas(*buttons[k]);
        // Edges that only touch do not count as covering.
        const bool overlap = a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
        EXPECT_FALSE(overlap) << name << " covers " << buttons[k]->GetGameObject().Name();
      }
    }
  }
};

}  // namespace

TEST_F(MenuScenes, AFirstLaunchAsksForConsentShowsNoBalanceAndLeadsToTheGarage) {
  Load("MainMenu");
  EXPECT_TRUE(Shown("PrivacyPolicyPanel"));
  EXPECT_EQ(TextOf("CashText"), "0");
  EXPECT_TRUE(Shown("SoundOnButton"));
  EXPECT_FALSE(Shown("SoundOffButton"));
  EXPECT_FALSE(Shown("Rate_UsPanel")) << "not on the first visit";
  EXPECT_EQ(TextOf("TrafficSwitchLabel"), "TRAFFIC: OFF");

  ASSERT_TRUE(Press("PrivacyPolicyAccept"));
  EXPECT_FALSE(Shown("PrivacyPolicyPanel"));
  // Checked once the consent panel is closed, with the menu's own buttons left to use.
  ExpectTidyButtons("MainMenuCanvas");

  ASSERT_TRUE(Press("PrivacyPolicyButton"));
  std::string error;
  // The expected address is read from the same file as the menu's, so changing the link does not
  // break this test.
  auto links = MenuLinksData::Parse(*ContentData::Read(MenuLinksData::FileName), MenuLinksData::FileName, error);
  ASSERT_TRUE(links) << error;
  // Exactly one address: accepting the policy opened nothing, and the policy button opened its
  // page once. It also has to hold before entry 0 is read.
  ASSERT_EQ(Application::OpenedUrls().size(), 1u);
  EXPECT_EQ(Application::OpenedUrls()[0], links->PrivacyPolicyURL);

  ASSERT_TRUE(Press("PlayButton"));
  EXPECT_TRUE(ArrivesAt("Garage"));
}

TEST_F(MenuScenes, TheThirdMenuVisitAsksForARatingAndFiveStarsOpenTheStore) {
  // The visits are counted across loads, so three loads in a row bring up the rating panel.
  for (int visit = 1; visit <= 3; ++visit) Load("MainMenu");
  ASSERT_TRUE(Shown("Rate_UsPanel"));
  ASSERT_TRUE(Press("Star5"));
  // The star only picks a rating; the submit button acts on it and closes the panel.
  ASSERT_TRUE(Press("SubmittButton"));
  EXPECT_FALSE(Shown("Rate_UsPanel"));
  ASSERT_EQ(Application::OpenedUrls().size(), 1u);
  EXPECT_TRUE(Application::OpenedUrls()[0].ends_with("/store/apps/details?id=" + Application::Identifier()));
}

TEST_F(MenuScenes, TheMissionMapOpensOnTheNextMissionsPageAndStartsThePick) {
  // Counted from 0, mission 4 is the button Mission5, the last one open. With three to a page, 4 /
  // 3 gives page 1 counted from 0, which is Page2.
  PreferenceStore::SetInt(PrefKeys::UnlockedMission, 4);
  Load("LevelSelection");
  EXPECT_TRUE(Shown("Page2"));
  EXPECT_FALSE(Shown("Page1"));
  EXPECT_TRUE(Interactable("Mission5"));
  EXPECT_FALSE(Interactable("Mission6"));
  ExpectTidyButtons("LevelSelectionCanvas");

  ASSERT_TRUE(Press("Mission4"));
  // The stored pick counts from 0, so the button Mission4 stores 3.
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::SelectedLevel), 3);
  EXPECT_FALSE(Press("Mission6")) << "a locked mission takes no press";
  // Turning the page must not change the pick, which is checked again once the game has started.
  ASSERT_TRUE(Press("NextLevelsButton"));
  EXPECT_TRUE(Shown("Page3"));
  ASSERT_TRUE(Press("PlayButton"));
  // Gameplay is given up to 60 seconds of frames in place of the usual 4.
  EXPECT_TRUE(ArrivesAt("Gameplay", 60));
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::SelectedLevel), 3);
}

TEST_F(MenuScenes, TheSoundSwitchSaysWhenThereIsNoSoundDevice) {
  struct Case {
    bool device;
    bool muted;
    const char* shown;  // the one of the three in the switch's place
  };
  // All four combinations are tried, because a missing device must win over the stored switch:
  // muted or not, the label is what shows.
  const Case cases[] = {{true, false, "SoundOnButton"}, {true, true, "SoundOffButton"}, {false, false, "SoundUnavailable"},
                        {false, true, "SoundUnavailable"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Both settings are made before the load, so that the menu opens with them.
    AudioSystem::SetDeviceMissing(!c.device);
    PreferenceStore::SetInt(PrefKeys::Sound, c.muted ? 1 : 0);
    Load("MainMenu");
    for (const char* name : {"SoundOnButton", "SoundOffButton", "SoundUnavailable"}) {
      // Exactly one of the three may show, so the two that are not expected are checked as hidden.
      EXPECT_EQ(Shown(name), std::string(name) == c.shown) << name;
    }
    if (!c.device) {
      EXPECT_FALSE(Press("SoundUnavailable")) << "it is a label, not a switch";
    }
  }
  // The missing device is a program-wide setting and would otherwise carry over into other tests.
  AudioSystem::SetDeviceMissing(false);
}

TEST_F(MenuScenes, TheGraphicsButtonOfTheActiveQualityIsMarked) {
  struct Case {
    const char* press;  // nothing: as the menu opens
    const char* marked;
    int level;
  };
  // The first row presses nothing and checks the level the menu opens with. The levels are not the
  // buttons' positions: the four buttons stand for 1, 2, 3 and 5.
  const Case cases[] = {{nullptr, "HighQualityButton", 3},
                        {"LowQualityButton", "LowQualityButton", 1},
                        {"UltraQualityButton", "UltraQualityButton", 5},
                        {"MediumQualityButton", "MediumQualityButton", 2}};
  Load("MainMenu");
  ASSERT_TRUE(Press("PrivacyPolicyAccept"));
  const char* all[] = {"LowQualityButton", "MediumQualityButton", "HighQualityButton", "UltraQualityButton"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    if (c.press) {
      ASSERT_TRUE(Press(c.press));
    }
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
    // The mark is compared with the other buttons and not with a fixed colour, so a new colour
    // scheme does not break the test.
    const Color marked = Find(c.marked)->GetComponent<Button>()->color;
    for (const char* other : all) {
      if (std::string(other) != c.marked) {
        EXPECT_NE(Find(other)->GetComponent<Button>()->color, marked) << other;
      }
    }
  }
  // The last row left the quality at 2, and a fresh menu must keep that level and mark its button
  // instead of the one for 3.
  Load("MainMenu");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  const Color medium = Find("MediumQualityButton")->GetComponent<Button>()->color;
  EXPECT_NE(Find("HighQualityButton")->GetComponent<Button>()->color, medium) << "a menu opened again shows it too";
}

TEST_F(MenuScenes, TheMapsStarsSayTheyRateDifficultyAndItsPagesHoldOnlyStreets) {
  // Leaves most of the missions locked, so the labels are read on open and locked missions alike.
  PreferenceStore::SetInt(PrefKeys::UnlockedMission, 1);
  Load("LevelSelection");
  for (int page = 1; page <= 5; ++page) {
    // Only one page is open at a time, but Find reaches the hidden ones too, so no pages need
    // turning.
    GameObject* p = Find(("Page" + std::to_string(page)).c_str());
    ASSERT_NE(p, nullptr);
    // The page's own shapes are its streets; everything else on it is a mission or a label.
    for (Transform* child : p->GetTransform().Children()) {
      const GameObject& o = child->GetGameObject();
      // Children without a Panel are passed over; a Panel under any other name would be a shape
      // that is not a street.
      if (o.GetComponent<Panel>()) {
        EXPECT_TRUE(o.Name().starts_with("Street")) << o.Name() << " on page " << page;
      }
    }
  }
  for (int mission = 0; mission < 15; ++mission) {
    const std::string name = ButtonNames::Mission(mission) + "Difficulty";
    EXPECT_EQ(TextOf(name.c_str()), "DIFFICULTY") << "locked or not, the stars read as difficulty";
  }
}

// The controls page as a player works it: opened from the settings, a cell waits for the next
// key or button, a taken key is refused with the holder's name, Esc and the wait's end give up,
// DEFAULTS puts everything back; and the menu keys alone reach every cell and leave the page.
TEST_F(MenuScenes, TheControlsPageRebindsRefusesWhatIsTakenAndRestoresTheDefaults) {
  // Consent is stored beforehand, so its panel does not stand in front of the menu.
  PreferenceStore::SetInt(PrefKeys::PrivacyPolicy, 1);
  Load("MainMenu");
  EXPECT_FALSE(Shown("ControlsPage"));
  ASSERT_TRUE(Press(ControlsPage::OpenButton));
  Frames(1);
  ASSERT_TRUE(Shown("ControlsPage"));
  ExpectTidyButtons("ControlsCanvas");
  EXPECT_EQ(TextOf("ControlKey_ThrottleLabel"), "UP");
  EXPECT_EQ(TextOf("ControlPad_HornLabel"), "Y");

  // The key goes down and up with a frame after each, so the page sees one full press and the next
  // tap counts as a new one.
  const auto tap = [this](KeyCode key) {
    InputFeed::Key(key, true);
    Frames(1);
    InputFeed::Key(key, false);
    Frames(1);
  };
  // Opens a cell and makes sure it is waiting; without that, the key tapped next would test
  // nothing.
  const auto choose = [this](const char* cell) {
    ASSERT_TRUE(Press(cell)) << cell;
    Frames(1);
    ASSERT_TRUE(Shown("ControlsWaitPanel")) << cell;
  };

  choose("ControlKey_Throttle");
  EXPECT_EQ(TextOf("ControlsWaitText"), "Press a key for THROTTLE");
  // Enter works the menus, so it cannot be bound. The wait stays open, and the Q that follows goes
  // to the same cell without choosing it again.
  tap(KeyCode::Enter);
  EXPECT_TRUE(Shown("ControlsWaitPanel")) << "a menu key is refused; the wait goes on";
  EXPECT_EQ(TextOf("ControlsWaitText"), "ENTER is kept for the menus. Press another key for THROTTLE");
  tap(KeyCode::Q);
  EXPECT_FALSE(Shown("ControlsWaitPanel"));
  EXPECT_EQ(TextOf("ControlKey_ThrottleLabel"), "Q");
  EXPECT_EQ(TextOf("ControlsMessage"), "THROTTLE: Q");
  // The new key is stored at once, with no separate save step.
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::ControlKey("Throttle")), static_cast<int>(KeyCode::Q));

  choose("ControlKey_Brake");
  // H belongs to the horn, so the brake keeps DOWN and the message names the holder.
  tap(KeyCode::H);
  EXPECT_EQ(TextOf("ControlsMessage"), "H is already on HORN");
  EXPECT_EQ(TextOf("ControlKey_BrakeLabel"), "DOWN");

  choose("ControlKey_Horn");
  tap(KeyCode::Escape);
  EXPECT_FALSE(Shown("ControlsWaitPanel"));
  EXPECT_EQ(TextOf("ControlsMessage"), "Nothing changed");
  EXPECT_EQ(TextOf("ControlKey_HornLabel"), "H");

  choose("ControlPad_Horn");
  // The pad has to be connected before its buttons are fed in.
  InputFeed::PadConnected(true);
  InputFeed::PadButton(GamepadButton::Start, true);
  Frames(2);
  InputFeed::PadButton(GamepadButton::Start, false);
  // Pad buttons follow the same rule as keys: START is taken by PAUSE, so the horn needs a second
  // try with a button that is free.
  EXPECT_EQ(TextOf("ControlsMessage"), "START is already on PAUSE");
  choose("ControlPad_Horn");
  InputFeed::PadButton(GamepadButton::DpadUp, true);
  Frames(2);
  InputFeed::PadButton(GamepadButton::DpadUp, false);
  EXPECT_EQ(TextOf("ControlPad_HornLabel"), "D-PAD UP");

  choose("ControlPad_Camera");
  // Half a second beyond the limit, so the wait has surely run out. With nothing pressed, the
  // camera keeps RB.
  Seconds(ControlsMenu::kWaitSeconds + 0.5);
  EXPECT_FALSE(Shown("ControlsWaitPanel")) << "a pad alone can give up the wait";
  EXPECT_EQ(TextOf("ControlPad_CameraLabel"), "RB");

  // Another visit shows what was saved.
  Load("MainMenu");
  ASSERT_TRUE(Press(ControlsPage::OpenButton));
  Frames(1);
  // Q comes from the stored preferences here, since the whole scene was built anew.
  EXPECT_EQ(TextOf("ControlKey_ThrottleLabel"), "Q");

  // By the menu keys alone: the focus starts on BACK, goes up into the cells, presses one
  // (which waits), and Back leaves the page.
  UiLayout layout;
  UiFocus focus;
  const CanvasScaler scaler(1280, 720);
  // The layout is built again before each move, because the previous one may have opened or closed
  // a panel and the focus must work on what is there now.
  const auto nav = [&](UiNav n) {
    layout.Build(engine(), scaler);
    focus.Apply(n, layout);
    Frames(1);
  };
  // The first move only brings the focus onto BACK; it takes the second to leave it.
  nav(UiNav::Down);
  ASSERT_NE(focus.Focused(), nullptr);
  EXPECT_EQ(focus.Focused()->GetGameObject().Name(), ButtonNames::Back);
  nav(UiNav::Up);
  // Finding the text at position 0 means the name starts with it, so any cell will do, for a key
  // or for the pad.
  EXPECT_EQ(focus.Focused()->GetGameObject().Name().rfind("Control", 0), 0u) << focus.Focused()->GetGameObject().Name();
  nav(UiNav::Press);
  EXPECT_TRUE(Shown("ControlsWaitPanel"));
  // Here Escape ends the wait only; the page stays open for the DEFAULTS press below.
  tap(KeyCode::Escape);
  ASSERT_FALSE(Shown("ControlsWaitPanel"));

  ASSERT_TRUE(Press(ControlsPage::DefaultsButton));
  Frames(1);
  EXPECT_EQ(TextOf("ControlKey_ThrottleLabel"), "UP");
  EXPECT_EQ(TextOf("ControlPad_HornLabel"), "Y");
  // The two labels above are samples. This goes through all the actions, so a binding that was not
  // put back is caught even if no label was read for it.
  for (const DriveAction a : ControlBindings::Actions()) {
    EXPECT_EQ(ControlBindings::Saved().Of(a), ControlBindings::Default(a)) << ControlBindings::Label(a);
  }
  // The Back move closes the page wherever the focus stands, with no need to go to the BACK button
  // first.
  nav(UiNav::Back);
  EXPECT_FALSE(Shown("ControlsPage"));
}
