/*
 * Runs the main menu on a small canvas and checks what its buttons store, show, play, open and
 * load. Make wires the menu while its canvas is inactive and then activates it, which settles the
 * consent panel at once; most tests run one more frame so that the start step can set the sound
 * and the labels. The tests call the button handlers directly and read the results from the
 * preferences, the audio listener, the opened addresses or the loader. Tests that loop over stored
 * values use Discard to get a fresh menu for each case.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "content/SoundSynth.h"
#include "content/UiFactory.h"
#include "frontend/LoadingManager.h"
#include "frontend/MainMenuUI.h"
#include "game/PrefKeys.h"
#include "platform/Debug.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"

namespace {

// The menu's behaviour with its consent panel, its two sound buttons, a cash label, a traffic
// label, a click source and a scene loader.
class MainMenu : public EngineTest {
 protected:
  MainMenuUI& Make() {
    // The loader has an object of its own and is not handed to the menu, which has to find it by
    // itself when a scene is asked for.
    loader_ = &GameObject::Create("loader").AddComponent<LoadingManager>();
    Canvas& canvas = UiFactory::MakeCanvas("menu");
    canvas.GetGameObject().SetActive(false);  // so the fields are set before it wakes
    MainMenuUI& m = canvas.GetGameObject().AddComponent<MainMenuUI>();
    AudioSource& click = canvas.GetGameObject().AddComponent<AudioSource>();
    click.clip = SoundSynth::Get(Sounds::Click);
    m.ClickSound = click;
    m.CashText = UiFactory::MakeText(canvas, "cash", "", 0, 0, 10, 10);
    m.TrafficText = UiFactory::MakeText(canvas, "traffic", "", 0, 0, 10, 10);
    m.PrivacyPolicyPanel = UiFactory::MakePanel(canvas, "consent", 0, 0, 10, 10).GetGameObject();
    m.SoundOnButton = UiFactory::MakeButton(canvas, "on", "", 0, 0, 10, 10).GetGameObject();
    m.SoundOffButton = UiFactory::MakeButton(canvas, "off", "", 0, 0, 10, 10).GetGameObject();
    m.PrivacyPolicyURL = "https://example.com/privacy";
    m.TermsAndConditionsURL = "https://example.com/terms";
    m.PlaystoreAccountURL = "https://store.example.com/dev?id=maker";
    // The application's identifier is added directly to the end, so the base has to stop right
    // after the equals sign.
    m.StoreDetailsBase = "https://store.example.com/store/apps/details?id=";
    canvas.GetGameObject().SetActive(true);
    menu_ = &m;
    return m;
  }
  // Ends this menu and its loader, for the next case of a table.
  void Discard() {
    Object::Destroy(menu_->GetGameObject());
    // Left alive, this loader would stand beside the next case's, and a request could reach the
    // wrong one.
    Object::Destroy(loader_->GetGameObject());
    Frames(1);
  }
  bool ConsentShown() const { return menu_->PrivacyPolicyPanel->ActiveSelf(); }
  bool OnShown() const { return menu_->SoundOnButton->ActiveSelf(); }
  bool OffShown() const { return menu_->SoundOffButton->ActiveSelf(); }
  // Works only while the engine runs on the null backend: with another one the cast gives null,
  // which is dereferenced here.
  NullAudioBackend& Heard() { return *dynamic_cast<NullAudioBackend*>(&AudioSystem::Get().Backend()); }
  // Counts since the last ClearPlays, so tests either clear first or compare with a count taken
  // before the press.
  int Clicks() {
    int n = 0;
    for (const auto& play : Heard().Plays()) n += play.clip == Sounds::Click ? 1 : 0;
    return n;
  }

  MainMenuUI* menu_ = nullptr;
  LoadingManager* loader_ = nullptr;
};

}  // namespace

TEST_F(MainMenu, TheConsentPanelShowsUntilThePolicyIsAccepted) {
  struct Case {
    int stored;
    bool shown;
  };
  // The 7 shows that a value other than 0 counts as accepted, not just 1. No frame runs before the
  // check, so the panel has to be settled during activation.
  for (const Case c : {Case{0, true}, Case{1, false}, Case{7, false}}) {
    PreferenceStore::SetInt(PrefKeys::PrivacyPolicy, c.stored);
    Make();
    EXPECT_EQ(ConsentShown(), c.shown) << "decided before any object starts; stored " << c.stored;
    Discard();
  }
}

TEST_F(MainMenu, AcceptingStoresTheConsentAndRejectingQuitsWithoutStoring) {
  MainMenuUI& m = Make();
  Frames(1);
  // Rejecting comes first because accepting stores the key. The quit is only a recorded request,
  // so the same menu can go on to accept.
  m.PrivacyPolicyReject();
  EXPECT_TRUE(Application::IsQuitRequested());
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::PrivacyPolicy, -1), -1) << "nothing stored: the panel comes back";
  EXPECT_TRUE(ConsentShown());

  const int clicks = Clicks();
  m.PrivacyPolicyAccept();
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::PrivacyPolicy), 1);
  EXPECT_FALSE(ConsentShown());
  EXPECT_EQ(Clicks(), clicks + 1);
}

TEST_F(MainMenu, StartsWithTheSavedSoundAndTheMatchingButton) {
  struct Case {
    int stored;
    bool muted;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
    PreferenceStore::SetInt(PrefKeys::Sound, c.stored);
    // The listener starts in the opposite state to the one expected, so a menu that left it alone
    // would fail in each case.
    AudioListener::SetPause(!c.muted);
    Make();
    Frames(1);
    EXPECT_EQ(AudioListener::IsPaused(), c.muted) << "stored " << c.stored;
    EXPECT_EQ(OffShown(), c.muted);
    EXPECT_EQ(OnShown(), !c.muted);
    Discard();
  }
}

TEST_F(MainMenu, MutingClicksJustBeforeThePauseAndUnmutingIsSilent) {
  MainMenuUI& m = Make();
  Frames(1);
  // Clearing first makes the click the only play, so Plays().back() below is sure to be the one
  // from this press.
  Heard().ClearPlays();
  // The button is named for the state it shows: it is visible while sound is on, and pressing it
  // mutes and stores 1.
  m.SoundOnButtonPressed();
  ASSERT_EQ(Clicks(), 1);
  EXPECT_FALSE(Heard().Plays().back().duringPause) << "the click starts before the pause falls";
  EXPECT_TRUE(AudioListener::IsPaused());
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Sound), 1);
  EXPECT_TRUE(OffShown());
  EXPECT_FALSE(OnShown());

  Heard().ClearPlays();
  m.SoundOffButtonPressed();
  EXPECT_EQ(Clicks(), 0);
  EXPECT_FALSE(AudioListener::IsPaused());
  // A default of -1 proves that 0 was really written and is not just the value of a missing key.
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Sound, -1), 0);
  EXPECT_FALSE(OffShown());
  EXPECT_TRUE(OnShown());
}

TEST_F(MainMenu, QualityButtonsPickLevelsOneTwoThreeAndFive) {
  struct Case {
    void (MainMenuUI::*press)();
    int level;
  };
  // The highest level comes first, so the next press has to lower it again. No button picks level
  // 4.
  const Case cases[] = {{&MainMenuUI::UltraQualityButtonPressed, 5},
                        {&MainMenuUI::LowQualityButtonPressed, 1},
                        {&MainMenuUI::MediumQualityButtonPressed, 2},
                        {&MainMenuUI::HighQualityButtonPressed, 3}};
  MainMenuUI& m = Make();
  Frames(1);
  for (const Case& c : cases) {
    const int clicks = Clicks();
    (m.*c.press)();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
    EXPECT_EQ(Clicks(), clicks + 1);
  }
}

TEST_F(MainMenu, TheBalanceShowsInPlainDigitsAndFollowsChangesNextFrame) {
  MainMenuUI& m = Make();
  Frames(1);
  EXPECT_EQ(m.CashText->text, "0");
  struct Case {
    int earning;
    const char* shown;
  };
  // No thousands separator, no currency sign and no clamping at zero; the last value is the
  // largest a 32-bit int can hold.
  for (const Case c : {Case{1500, "1500"}, Case{-20, "-20"}, Case{2147483647, "2147483647"}}) {
    PreferenceStore::SetInt(PrefKeys::Earning, c.earning);
    // One frame is enough because the label is refreshed from the preferences while the menu runs,
    // without being told of the change.
    Frames(1);
    EXPECT_EQ(m.CashText->text, c.shown);
  }
}

TEST_F(MainMenu, LinksOpenTheirAddressesAndOnlyWebAddresses) {
  MainMenuUI& m = Make();
  Frames(1);
  m.PrivacyPolicyButtonPressed();
  m.TermsAndConditionsButtonPressed();
  m.MoreGamesButtonPressed();
  m.RateUsButtonPressed();
  EXPECT_EQ(Application::OpenedUrls(),
            (std::vector<std::string>{"https://example.com/privacy", "https://example.com/terms",
                                      "https://store.example.com/dev?id=maker",
                                      "https://store.example.com/store/apps/details?id=" + Application::Identifier()}));
  LogCapture log;
  // A refused address is not opened, so the list keeps its four entries and an error is logged
  // instead.
  m.PrivacyPolicyURL = "javascript:alert(1)";
  m.PrivacyPolicyButtonPressed();
  EXPECT_EQ(Application::OpenedUrls().size(), 4u);
  EXPECT_TRUE(log.ContainsError("only http and https"));
}

TEST_F(MainMenu, TheTrafficSwitchWritesOneOrZero) {
  struct Case {
    int stored;  // -1: never written
    const char* before;
    int written;
    const char* after;
  };
  // The row without a key must stay first, as later rows store one that is never removed. A stored
  // 2 reads as off, so the press turns traffic on and writes 1.
  const Case cases[] = {
      {-1, "TRAFFIC: OFF", 1, "TRAFFIC: ON"},
      {1, "TRAFFIC: ON", 0, "TRAFFIC: OFF"},
      {0, "TRAFFIC: OFF", 1, "TRAFFIC: ON"},
      {2, "TRAFFIC: OFF", 1, "TRAFFIC: ON"},  // only exactly 1 is on
  };
  for (const Case& c : cases) {
    if (c.stored >= 0) PreferenceStore::SetInt(PrefKeys::Traffic, c.stored);
    MainMenuUI& m = Make();
    Frames(1);
    EXPECT_EQ(m.TrafficText->text, c.before);
    m.TrafficSwitchPressed();
    EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Traffic, -1), c.written) << "stored " << c.stored;
    // No frame runs after the press, so the handler itself has to update the label.
    EXPECT_EQ(m.TrafficText->text, c.after);
    Discard();
  }
}

TEST_F(MainMenu, PlayAndFreeDriveLeaveThroughTheLoader) {
  struct Case {
    void (MainMenuUI::*press)();
    const char* scene;
  };
  // Each case gets a new loader, so a scene requested by the first cannot pass for the second's.
  // The request must have arrived by the time the handler returns.
  for (const Case c : {Case{&MainMenuUI::PlayButtonPressed, "Garage"}, Case{&MainMenuUI::FreeDriveButtonPressed, "FreeDrive"}}) {
    MainMenuUI& m = Make();
    Frames(1);
    (m.*c.press)();
    EXPECT_EQ(loader_->RequestedScene(), c.scene);
    Discard();
  }
}
