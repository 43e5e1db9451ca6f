#include "content/MainMenuScene.h"

#include <optional>
#include <string>

#include "content/ControlsPage.h"
#include "content/LoaderPanel.h"
#include "content/MenuLinks.h"
#include "content/MenuPalette.h"
#include "content/MenuSprites.h"
#include "content/PromotionWidgets.h"
#include "content/SoundSynth.h"
#include "content/UiFactory.h"
#include "frontend/ControlsMenu.h"
#include "frontend/MainMenuUI.h"
#include "frontend/RateUsScript.h"
#include "game/ButtonNames.h"
#include "platform/SceneManager.h"
#include "platform/audio/AudioSource.h"

namespace MainMenuScene {

namespace {

using namespace MenuPalette;
using namespace UiFactory;

constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color kTyre{0.08f, 0.08f, 0.09f, 1.0f};
constexpr Color kHub{0.62f, 0.62f, 0.66f, 1.0f};

Button& Colored(Button& b, Color c) {
  b.color = c;
  return b;
}

// A street at dusk: sky, a skyline, the road with its lane marks and a bus waiting at the kerb.
void BuildBackdrop(Canvas& canvas) {
  MakePanel(canvas, "Sky", 0, 0, 1920, 1080, {0.1f, 0.13f, 0.24f, 1.0f});
  // The street keeps to the bottom edge; the sky fills what a taller window adds above it.
  auto street = [](Panel& p) { p.SetAnchor({p.GetAnchor().x, Anchor::Side::Low}); };
  street(MakePanel(canvas, "Horizon", 0, -160, 1920, 280, {0.24f, 0.2f, 0.34f, 1.0f}));
  struct Tower {
    float x, width, height;
  };
  const Tower towers[] = {{-870, 170, 430}, {-700, 200, 300}, {-530, 150, 540}, {-380, 170, 360},
                          {-220, 150, 470}, {-50, 210, 290},  {120, 160, 560},  {290, 190, 340},
                          {450, 150, 480},  {610, 180, 390},  {770, 170, 510},  {885, 140, 330}};
  int n = 0;
  for (const Tower& t : towers) {
    const float shade = (n % 2 == 0) ? 0.16f : 0.19f;
    Panel& tower = MakePanel(canvas, "Tower" + std::to_string(n), t.x, -300 + t.height / 2, t.width, t.height,
                             {shade, shade + 0.03f, shade + 0.12f, 1.0f});
    street(tower);
    // A few lit windows near the top of each tower.
    for (int w = 0; w < 3; ++w) {
      MakePanel(tower, "Window" + std::to_string(w), -t.width / 4 + static_cast<float>(w % 2) * t.width / 2,
                t.height / 2 - 50 - static_cast<float>(w) * 70, 30, 34, {0.95f, 0.82f, 0.45f, 0.8f});
    }
    ++n;
  }
  street(MakePanel(canvas, "Road", 0, -420, 1920, 240, {0.17f, 0.17f, 0.19f, 1.0f}));
  street(MakePanel(canvas, "Kerb", 0, -302, 1920, 8, {0.58f, 0.58f, 0.62f, 1.0f}));
  for (int i = 0; i < 8; ++i) {
    street(MakePanel(canvas, "LaneMark" + std::to_string(i), -840.0f + 240.0f * static_cast<float>(i), -470, 110, 12,
                     {0.9f, 0.9f, 0.86f, 0.9f}));
  }
  Panel& bus = MakePanel(canvas, "Bus", 0, -372, 520, 124, kYellow);
  street(bus);
  for (int i = 0; i < 5; ++i) {
    MakePanel(bus, "BusWindow" + std::to_string(i), -200.0f + 80.0f * static_cast<float>(i), 20, 66, 48,
              {0.55f, 0.75f, 0.9f, 1.0f});
  }
  MakePanel(bus, "BusDoor", 212, -4, 54, 96, {0.45f, 0.62f, 0.78f, 1.0f});
  MakePanel(bus, "BusStripe", 0, -38, 520, 12, {0.85f, 0.3f, 0.16f, 1.0f});
  for (float x : {-160.0f, 160.0f}) {
    Image& wheel = MakeImage(bus, x < 0 ? "WheelRear" : "WheelFront", x, -62, 76, 76);
    wheel.sprite = MenuSprites::Disc("Tyre", kTyre);
    MakeImage(wheel, "Hub", 0, 0, 30, 30).sprite = MenuSprites::Disc("Hub", kHub);
  }
}

void BuildBalance(Canvas& canvas, MainMenuUI& menu) {
  Panel& box = MakePanel(canvas, "BalancePanel", 740, 470, 380, 90, {0.08f, 0.09f, 0.14f, 0.9f});
  box.SetAnchor(Anchor::TopRight());
  Text& cash = MakeText(box, "CashText", "0", -50, 0, 250, 80, 56);
  cash.align = TextAlign::Right;
  Text& unit = MakeText(box, "CashUnit", "XP", 135, 0, 90, 80, 44, kYellow);
  unit.align = TextAlign::Left;
  menu.CashText = cash;
}

// Settings down the left: sound, graphics quality, traffic, the controls page and the free drive.
void BuildSettings(Canvas& canvas, MainMenuUI& menu, ControlsMenu& controls) {
  Panel& box = MakePanel(canvas, "SettingsPanel", -640, -20, 520, 620, {0.08f, 0.09f, 0.14f, 0.88f});
  box.SetAnchor(Anchor::Left());
  MakeText(box, "SettingsTitle", "SETTINGS", 0, 260, 480, 64, 46, kYellow);

  Button& soundOn = MakeButton(box, "SoundOnButton", "SOUND: ON", 0, 175, 440, 80,
                               Bind(menu, &MainMenuUI::SoundOnButtonPressed));
  Button& soundOff = Colored(MakeButton(box, "SoundOffButton", "SOUND: OFF", 0, 175, 440, 80,
                                        Bind(menu, &MainMenuUI::SoundOffButtonPressed)),
                             kSlate);
  menu.SoundOnButton = soundOn.GetGameObject();
  menu.SoundOffButton = soundOff.GetGameObject();

  // Without a sound device the place of the switch says so; it does nothing when pressed.
  Button& noSound = Colored(MakeButton(box, "SoundUnavailable", "SOUND: NO DEVICE", 0, 175, 440, 80), kSlate);
  noSound.SetInteractable(false);
  noSound.GetGameObject().SetActive(false);
  menu.SoundUnavailable = noSound.GetGameObject();

  MakeText(box, "QualityTitle", "GRAPHICS", 0, 98, 480, 50, 34);
  menu.LowQualityBtn =
      MakeButton(box, "LowQualityButton", "LOW", -115, 35, 210, 70, Bind(menu, &MainMenuUI::LowQualityButtonPressed));
  menu.MediumQualityBtn = MakeButton(box, "MediumQualityButton", "MEDIUM", 115, 35, 210, 70,
                                     Bind(menu, &MainMenuUI::MediumQualityButtonPressed));
  menu.HighQualityBtn =
      MakeButton(box, "HighQualityButton", "HIGH", -115, -45, 210, 70, Bind(menu, &MainMenuUI::HighQualityButtonPressed));
  menu.UltraQualityBtn = MakeButton(box, "UltraQualityButton", "ULTRA", 115, -45, 210, 70,
                                    Bind(menu, &MainMenuUI::UltraQualityButtonPressed));
  menu.ChosenColor = kYellow;
  menu.OtherColor = kSlate;

  Button& traffic = MakeButton(box, "TrafficSwitch", "TRAFFIC: OFF", 0, -125, 440, 66,
                               Bind(menu, &MainMenuUI::TrafficSwitchPressed));
  menu.TrafficText = traffic.GetGameObject().GetComponentInChildren<Text>(true);
  MakeButton(box, ControlsPage::OpenButton, "CONTROLS", 0, -200, 440, 66, [h = Handle<ControlsMenu>(controls)] {
    if (ControlsMenu* c = h.Get()) c->Open();
  });

  Button& freeDrive = Colored(MakeButton(box, "FreeDriveButton", "FREE DRIVE", 0, -275, 440, 66,
                                         Bind(menu, &MainMenuUI::FreeDriveButtonPressed)),
                              kGreen);
  // Greyed out until the build carries a free-drive scene to load.
  freeDrive.SetInteractable(SceneManager::IsRegistered(FreeDriveScene));
}

// The full-screen consent, on top of everything but the loader. Shown while "PrivacyPolicy" is 0.
void BuildConsent(MainMenuUI& menu, bool haveLinks) {
  Canvas& canvas = MakeCanvas("ConsentCanvas", 40);
  Panel& panel = MakePanel(canvas, "PrivacyPolicyPanel", 0, 0, 1920, 1080, kDim);
  Panel& box = MakePanel(panel, "ConsentBox", 0, 0, 1100, 640, kDialogBox);
  MakeText(box, "ConsentTitle", "PRIVACY POLICY", 0, 240, 1000, 90, 64, kYellow);
  MakeText(box, "ConsentLine1", "Welcome to City Bus!", 0, 140, 1000, 50, 38);
  MakeText(box, "ConsentLine2", "The game keeps your progress on this device and shows adverts.", 0, 80, 1040, 50,
           32);
  MakeText(box, "ConsentLine3", "Please read and accept our privacy policy to play.", 0, 30, 1040, 50, 32);
  Button& read = Colored(MakeButton(box, "ConsentReadPolicy", "READ THE POLICY", 0, -70, 520, 80,
                                    Bind(menu, &MainMenuUI::PrivacyPolicyButtonPressed)),
                         kSlate);
  read.SetInteractable(haveLinks);
  Colored(MakeButton(box, "PrivacyPolicyReject", "DECLINE", -210, -210, 360, 100,
                     Bind(menu, &MainMenuUI::PrivacyPolicyReject)),
          kSlate);
  Colored(MakeButton(box, ButtonNames::PrivacyPolicyAccept, "ACCEPT", 210, -210, 360, 100,
                     Bind(menu, &MainMenuUI::PrivacyPolicyAccept)),
          kGreen);
  menu.PrivacyPolicyPanel = panel.GetGameObject();
}

// The rate-us dialog and its thank-you panel. The script sits on the canvas, which stays shown,
// so hiding the dialog does not end the thank-you panel's routine.
void BuildRateUs(const std::optional<MenuLinks>& links) {
  Canvas& canvas = MakeCanvas("RateUsCanvas", 30);
  RateUsScript& rate = canvas.GetGameObject().AddComponent<RateUsScript>();
  rate.Empty = MenuSprites::Star(false);
  rate.Filled = MenuSprites::Star(true);
  if (links) rate.StoreDetailsBase = links->StoreDetailsURL;

  Panel& panel = MakePanel(canvas, "Rate_UsPanel", 0, 0, 1920, 1080, kDim);
  Panel& box = MakePanel(panel, "RateUsBox", 0, 0, 980, 600, kDialogBox);
  MakeText(box, "RateUsTitle", "ENJOYING CITY BUS?", 0, 215, 900, 90, 64, kYellow);
  MakeText(box, "RateUsLine", "Tap the stars to rate your ride", 0, 140, 900, 50, 36);
  for (int i = 0; i < RateUsScript::StarCount; ++i) {
    Button& star = MakeButton(box, "Star" + std::to_string(i + 1), "", -300.0f + 150.0f * static_cast<float>(i), 10,
                              130, 130, [h = Handle<RateUsScript>(rate), i] {
                                if (RateUsScript* r = h.Get()) r->StarFunction(i);
                              });
    star.color = Color::Clear();
    MakeImage(star, "Star" + std::to_string(i + 1) + "Image", 0, 0, 130, 130).sprite = rate.Empty;
    rate.Stars.emplace_back(star);
  }
  Button& submit = Colored(MakeButton(box, "SubmittButton", "SUBMIT", 0, -150, 360, 100,
                                      Bind(rate, &RateUsScript::SubmitButton)),
                           kGreen);
  rate.SubmittButton = submit.GetGameObject();
  // The dialog can be put off without a rating; it comes back three visits later.
  Button& later = MakeButton(box, ButtonNames::RateUsLater, "NOT NOW", 0, -250, 300, 60,
                             [h = Handle<GameObject>(panel.GetGameObject())] {
                               if (GameObject* p = h.Get()) p->SetActive(false);
                             });
  later.color = Color::Clear();
  panel.GetGameObject().SetActive(false);
  rate.Rate_UsPanel = panel.GetGameObject();

  Panel& thanks = MakePanel(canvas, "RatingSubmittedPanel", 0, 0, 820, 300, kDialogBox);
  MakeText(thanks, "ThanksTitle", "THANK YOU!", 0, 50, 760, 90, 64, kYellow);
  MakeText(thanks, "ThanksLine", "Your rating helps us make the game better.", 0, -40, 780, 50, 34);
  thanks.GetGameObject().SetActive(false);
  rate.RatingSubmittedPanel = thanks.GetGameObject();
}

// Everything but the pictures: the menu, the rate-us dialog, the consent and the loader.
void BuildMenu() {
  const std::optional<MenuLinks> links = MenuLinksData::Load();
  Canvas& canvas = MakeCanvas("MainMenuCanvas");
  MainMenuUI& menu = canvas.GetGameObject().AddComponent<MainMenuUI>();
  AudioSource& click = canvas.GetGameObject().AddComponent<AudioSource>();
  click.clip = SoundSynth::Get(Sounds::Click);
  menu.ClickSound = click;
  if (links) {
    menu.PrivacyPolicyURL = links->PrivacyPolicyURL;
    menu.TermsAndConditionsURL = links->TermsAndConditionsURL;
    menu.PlaystoreAccountURL = links->PlaystoreAccountURL;
    menu.StoreDetailsBase = links->StoreDetailsURL;
  }

  BuildBackdrop(canvas);
  MakeText(canvas, "Title", "CITY BUS", 0, 390, 1100, 170, 150, kYellow).SetAnchor(Anchor::Top());
  MakeText(canvas, "Subtitle", "DRIVE - STOP - PICK THEM UP", 0, 300, 1000, 56, 38, {0.85f, 0.87f, 0.92f, 1.0f})
      .SetAnchor(Anchor::Top());
  BuildBalance(canvas, menu);

  Button& play = MakeButton(canvas, ButtonNames::Play, "PLAY", 0, 80, 560, 170, Bind(menu, &MainMenuUI::PlayButtonPressed));
  play.GetGameObject().GetComponentInChildren<Text>(true)->color = kInk;
  BuildSettings(canvas, menu, ControlsPage::Build());

  // Links: the game's store page and the maker's apps on the right, the policy and terms below.
  Colored(MakeButton(canvas, "RateUsButton", "RATE US", 640, -120, 440, 90, Bind(menu, &MainMenuUI::RateUsButtonPressed)),
          kGreen);
  Button& moreGames = Colored(MakeButton(canvas, "MoreGamesButton", "MORE GAMES", 640, -225, 440, 90,
                                         Bind(menu, &MainMenuUI::MoreGamesButtonPressed)),
                              kSlate);
  Button& policy = MakeButton(canvas, "PrivacyPolicyButton", "PRIVACY POLICY", -210, -505, 380, 56,
                              Bind(menu, &MainMenuUI::PrivacyPolicyButtonPressed));
  Button& terms = MakeButton(canvas, "TermsAndConditionsButton", "TERMS & CONDITIONS", 210, -505, 380, 56,
                             Bind(menu, &MainMenuUI::TermsAndConditionsButtonPressed));
  for (Button* b : {&policy, &terms}) {
    b->color = {0.08f, 0.09f, 0.14f, 0.8f};
    b->SetAnchor(Anchor::Bottom());
  }
  // Without a valid links file these would open nothing; menu_links.json said why.
  for (Button* b : {&moreGames, &policy, &terms}) b->SetInteractable(links.has_value());

  // ---- promotions: the promotion window, the promotion tile and the more-apps button ----
  // Left free on this canvas for them: the tile in the right column at (640, 120), 440 x 330;
  // the more-apps button under PLAY at (0, -110), 420 x 90. The window belongs on a canvas of
  // its own above the menu (sort order 20), below the rate-us dialog (30) and the consent (40).
  PromotionWidgets::BuildPromotions(canvas);

  BuildRateUs(links);
  BuildConsent(menu, links.has_value());
  LoaderPanel::Build();
}

}  // namespace

void Build(SceneBuild& build) {
  // The star pictures are drawn on their first use in a run, each in a slice of its own.
  build.AddStep([] { MenuSprites::Star(false); });
  build.AddStep([] { MenuSprites::Star(true); });
  build.AddStep([] {
    MenuSprites::Disc("Tyre", kTyre);
    MenuSprites::Disc("Hub", kHub);
  });
  build.AddStep(BuildMenu);
}

}  // namespace MainMenuScene
