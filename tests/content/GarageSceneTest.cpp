// The "Garage" scene built from the shipped buses.json and garage.json: the screen, the arrows,
// the paint shop and buying a bus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "content/BusCatalog.h"
#include "content/PromotionWidgets.h"
#include "content/Scenes.h"
#include "game/PrefKeys.h"
#include "garage/ChangeColor.h"
#include "garage/DragMouseOrbitAutomated.h"
#include "garage/VehicleSelection.h"
#include "monetisation/NetworkSteps.h"
#include "platform/Button.h"
#include "platform/SceneManager.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "platform/ads/AdNetworks.h"

namespace {

// Drives the garage scene as a player would: a test stores the preferences it wants, loads the
// scene, presses buttons by object name, runs frames and then reads the labels, the preview
// materials and the stored values. Preferences go in before Load, because the scene takes its
// opening state from them. The helpers look names up in the active scene, so they follow each
// reload. Buttons can change stored values at once, while the tests run a frame before most checks
// of what is on screen.
class GarageScreen : public EngineTest {
 protected:
  GarageScreen() { RegisterScenes(ContentOptions{}); }
  // An ASSERT that fails here ends Load alone; the test that called it carries on, with the
  // failure recorded.
  void Load() {
    ASSERT_TRUE(SceneManager::LoadScene("Garage"));
    Frames(2);
  }
  GameObject* Find(const char* name) {
    for (const auto& o : engine().ActiveScene().Objects()) {
      // Hidden objects are found too. One that is being destroyed is passed over, as it can still
      // be in the list under the name wanted.
      if (o->Name() == name && !o->IsDestroying()) return o.get();
    }
    ADD_FAILURE() << "no object named " << name;
    return nullptr;
  }
  // A name that is not in the scene counts as not shown, but Find has already recorded a failure,
  // so a misspelt name cannot slip through an EXPECT_FALSE.
  bool Shown(const char* name) {
    GameObject* o = Find(name);
    return o && o->ActiveInHierarchy();
  }
  // Hands back the button's own answer, so false can mean a greyed button as well as a missing
  // one. It runs no frame.
  bool Press(const char* name) {
    GameObject* o = Find(name);
    return o && o->GetComponent<Button>() && o->GetComponent<Button>()->Press();
  }
  std::string TextOf(const char* name) {
    GameObject* o = Find(name);
    return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text : "(none)";
  }
  // The object must exist and carry a Slider; unlike the helpers above, this one has no fallback
  // value.
  Slider& SliderNamed(const char* name) { return *Find(name)->GetComponent<Slider>(); }
};

}  // namespace

TEST_F(GarageScreen, OpensOnBusZeroOwnedAndLaysItsButtonsOutTidily) {
  Load();
  EXPECT_EQ(TextOf("NameText"), BusCatalog::Buses()[0].name);
  EXPECT_EQ(TextOf("PriceText"), "OWNED");
  EXPECT_EQ(TextOf("EarningText"), "0 XP");
  EXPECT_TRUE(Shown("selectbtn"));
  EXPECT_FALSE(Shown("buyBtn"));
  // Bus 0 is the first, so there is nothing to the left of it.
  EXPECT_FALSE(Shown("LeftBtn"));
  EXPECT_TRUE(Shown("ColorSelection"));
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Default), 1) << "the paint shop wrote the first-run palette";
  ASSERT_TRUE(VehicleSelection::instance);
  ASSERT_TRUE(VehicleSelection::instance->TempCar);
  EXPECT_TRUE(Object::FindObjectOfType<DragMouseOrbitAutomated>()->target);

  // Every shown button lies on the canvas and none covers another, with the paint panel open.
  ASSERT_TRUE(Press("PaintButton"));
  std::vector<Button*> buttons = Find("GarageCanvas")->GetComponentsInChildren<Button>();
  // With few or no buttons found, the loops below would pass without checking anything.
  ASSERT_GE(buttons.size(), 10u);
  struct Rect {
    float minX, minY, maxX, maxY;
  };
  // Positions count from the parent's centre, so those of all parents with a Widget are added up.
  // A button at x 100 in a panel at x -300 is centred on -200; if it is 80 wide, it runs from -240
  // to -160.
  auto onCanvas = [](const Widget& w) {
    Vector2 c = w.Position();
    for (const Transform* t = w.GetTransform().Parent(); t; t = t->Parent()) {
      if (const Widget* p = t->GetGameObject().GetComponent<Widget>()) c = c + p->Position();
    }
    return Rect{c.x - w.Size().x / 2, c.y - w.Size().y / 2, c.x + w.Size().x / 2, c.y + w.Size().y / 2};
  };
  for (size_t i = 0; i < buttons.size(); ++i) {
    const Rect a = onCanvas(*buttons[i]);
    const std::string name = buttons[i]->GetGameObject().Name();
    EXPECT_TRUE(a.minX >= -960 && a.maxX <= 960 && a.minY >= -540 && a.maxY <= 540) << name << " leaves the screen";
    for (size_t k = i + 1; k < buttons.size(); ++k) {
      const Rect b = onCanvas(*buttons[k]);
      // Strict comparisons let neighbours touch: a button ending at x 100 does not cover one that
      // starts at 100.
      EXPECT_FALSE(a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY)
          << name << " covers " << buttons[k]->GetGameObject().Name();
    }
  }
}

TEST_F(GarageScreen, TheArrowsShowTheNextBusWithItsPriceAndItsOwnSavedPaint) {
  // Marks the first-run palette as already written, so that opening the shop leaves the green
  // stored on the next line alone.
  PreferenceStore::SetInt(PrefKeys::Default, 1);
  PreferenceStore::SetFloat(PrefKeys::PaintKey(1, PrefKeys::GreenMat), 0.6f);
  Load();
  ASSERT_TRUE(Press("RightBtn"));
  Frames(1);
  EXPECT_EQ(TextOf("NameText"), BusCatalog::Buses()[1].name);
  EXPECT_EQ(TextOf("PriceText"), "BUY: " + std::to_string(BusCatalog::Buses()[1].price) + " XP");
  EXPECT_TRUE(Shown("buyBtn"));
  EXPECT_FALSE(Shown("ColorSelection")) << "no paint for a bus not owned";
  ChangeColor* shop = ChangeColor::instance.Get();
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->CarSelected, 1);
  // Only green was stored for bus 1. Red and blue have no saved value and come out as 0.
  EXPECT_EQ(shop->Mat[1]->GetColor(), Color(0, 0.6f, 0, 1));
  EXPECT_EQ(SliderNamed("BodyGreen").Value(), 0.6f) << "the sliders follow the bus on show";
}

TEST_F(GarageScreen, PaintingAndConfirmingSavesThePaintAndCancelLeavesItAsSaved) {
  Load();
  ASSERT_TRUE(Press("PaintButton"));
  EXPECT_TRUE(Shown("PaintPanel"));
  EXPECT_NEAR(SliderNamed("BodyRed").Value(), 0.3f, 1e-6f) << "the sliders open on the saved paint";
  // A swatch sets the whole body colour: after the confirm below, blue is stored as 1 and red has
  // gone from 0.3 to 0.
  ASSERT_TRUE(Press("SwatchBlue"));
  ASSERT_TRUE(Press("GlassSectionTab"));
  EXPECT_TRUE(Shown("GlassSection"));
  EXPECT_FALSE(Shown("BodySection"));
  SliderNamed("GlassOpacity").SetValue(0.2f);  // the slider keeps to 0.5..1
  Frames(1);
  EXPECT_EQ(ChangeColor::instance->Mat[0]->GetColor(), Color(0, 0, 1, 1)) << "the tint holds in the preview";
  ASSERT_TRUE(Press("ConfirmPaint"));
  EXPECT_FALSE(Shown("PaintPanel"));
  EXPECT_EQ(PreferenceStore::GetFloat(PrefKeys::PaintKey(0, PrefKeys::BlueMat)), 1.0f);
  EXPECT_EQ(PreferenceStore::GetFloat(PrefKeys::PaintKey(0, PrefKeys::RedMat)), 0.0f);
  EXPECT_EQ(PreferenceStore::GetFloat(PrefKeys::PaintKey(0, PrefKeys::GlassA)), 0.5f);

  ASSERT_TRUE(Press("PaintButton"));
  // The glass section was the last one open, so the body section is chosen before its slider is
  // moved.
  ASSERT_TRUE(Press("BodySectionTab"));
  SliderNamed("BodyRed").SetValue(0.9f);
  ASSERT_TRUE(Press("CancelPaint"));
  Frames(1);
  // Cancel has to undo the 0.9 in three places: the stored value, the material on the bus and the
  // slider.
  EXPECT_EQ(PreferenceStore::GetFloat(PrefKeys::PaintKey(0, PrefKeys::RedMat)), 0.0f);
  EXPECT_EQ(ChangeColor::instance->Mat[0]->GetColor(), Color(0, 0, 1, 1));
  EXPECT_EQ(SliderNamed("BodyRed").Value(), 0.0f);
}

TEST_F(GarageScreen, BuyingTheNextBusAndChoosingItLeadsToTheMissionMap) {
  const int price = BusCatalog::Buses()[1].price;
  // The 50 XP over the price must be what remains, which shows that the price was taken exactly
  // once.
  PreferenceStore::SetInt(PrefKeys::Earning, price + 50);
  Load();
  ASSERT_TRUE(Press("RightBtn"));
  ASSERT_TRUE(Press("buyBtn"));
  Frames(1);
  EXPECT_EQ(TextOf("EarningText"), "50 XP");
  EXPECT_EQ(TextOf("PriceText"), "OWNED");
  ASSERT_TRUE(Press("selectbtn"));
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::SelectedCar), 1);
  // The change of scene takes a while, so frames run until the map is active, 600 at most. The
  // check after the loop reports a map that never came.
  for (int i = 0; i < 600 && SceneManager::ActiveSceneName() != "LevelSelection"; ++i) Frames(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "LevelSelection");
}

namespace {
// Where a widget lies on the 1920 x 1080 canvas, its centre first.
struct CanvasRect {
  float minX, minY, maxX, maxY;
};
// Does the same sum as the lambda in the first test, at file level so that the message panels can
// be measured too.
CanvasRect OnCanvas(const Widget& w) {
  Vector2 c = w.Position();
  for (const Transform* t = w.GetTransform().Parent(); t; t = t->Parent()) {
    if (const Widget* p = t->GetGameObject().GetComponent<Widget>()) c = c + p->Position();
  }
  return {c.x - w.Size().x / 2, c.y - w.Size().y / 2, c.x + w.Size().x / 2, c.y + w.Size().y / 2};
}
}  // namespace

TEST_F(GarageScreen, BuyIsGreyedAndPressesNothingWhileTheBalanceIsShortWithTheShortfallBesideTheBus) {
  struct Case {
    const char* what;
    int shortBy;  // XP below the price of bus 1
    bool buys;
  };
  const int price = BusCatalog::Buses()[1].price;
  // The three rows sit on both sides of the limit: a balance of price - 1 is refused, 0 is
  // refused, and the price itself buys and leaves 0.
  for (const Case c : {Case{"one short", 1, false}, Case{"nothing at all", price, false}, Case{"exactly enough", 0, true}}) {
    SCOPED_TRACE(c.what);
    PreferenceStore::SetInt(PrefKeys::Earning, price - c.shortBy);
    // The rows share one preference store, so ownership is cleared each time; a row that buys
    // would otherwise leave bus 1 owned for the one after it.
    PreferenceStore::SetInt(PrefKeys::CarKey(1), 0);
    Load();
    ASSERT_TRUE(Press("RightBtn"));
    Frames(1);
    ASSERT_TRUE(Shown("buyBtn"));
    EXPECT_EQ(Find("buyBtn")->GetComponent<Button>()->IsInteractable(), c.buys) << "greyed out when short";
    EXPECT_EQ(Shown("NeedMorePanel"), !c.buys);
    if (!c.buys) {
      EXPECT_EQ(TextOf("NeedMoreText"), "NEED " + std::to_string(c.shortBy) + " XP MORE");
    }
    // A greyed button answers false, and the checks below make sure that neither the balance nor
    // the ownership moved.
    EXPECT_EQ(Press("buyBtn"), c.buys);
    Frames(1);
    EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Earning), c.buys ? 0 : price - c.shortBy);
    EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::CarKey(1)), c.buys ? 1 : 0);
    EXPECT_EQ(TextOf("PriceText"), c.buys ? "OWNED" : "BUY: " + std::to_string(price) + " XP");
    EXPECT_EQ(Shown("NeedMorePanel"), !c.buys) << "gone once the bus is owned";
  }
  // The messages stand beside the bus (the middle of the screen, where the camera looks),
  // not over it, and cover none of the buttons shown with them.
  PreferenceStore::SetInt(PrefKeys::Earning, 0);
  Load();
  ASSERT_TRUE(Press("RightBtn"));
  Frames(1);
  auto overlap = [](const CanvasRect& a, const CanvasRect& b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
  };
  // The space kept free for the bus, 800 by 500 around the middle of the canvas.
  const CanvasRect bus{-400, -250, 400, 250};
  for (const char* name : {"NeedMorePanel", "WarningPanel"}) {
    // Position and size are all that is read, so a panel need not be on show to be measured.
    const CanvasRect r = OnCanvas(*Find(name)->GetComponent<Widget>());
    EXPECT_FALSE(overlap(r, bus)) << name;
    EXPECT_TRUE(r.minX >= -960 && r.maxX <= 960 && r.minY >= -540 && r.maxY <= 540) << name;
    for (Button* b : Find("GarageCanvas")->GetComponentsInChildren<Button>()) {
      EXPECT_FALSE(overlap(r, OnCanvas(*b))) << name << " covers " << b->GetGameObject().Name();
    }
  }
}

TEST_F(GarageScreen, ThePaintTabOfTheSectionOnShowIsMarked) {
  Load();
  ASSERT_TRUE(Press("PaintButton"));
  const char* tabs[] = {"BodySectionTab", "GlassSectionTab", "NeonSectionTab", "GlossSectionTab", "MetalSectionTab"};
  for (const char* chosen : {"BodySectionTab", "NeonSectionTab", "GlassSectionTab"}) {
    SCOPED_TRACE(chosen);
    // The paint panel opens on the body section, so that tab must be marked without a press.
    if (std::string(chosen) != "BodySectionTab") {
      ASSERT_TRUE(Press(chosen));
    }
    // No particular colour is expected, only one that none of the other four tabs has. Moving from
    // body to neon to glass also shows that the old mark is taken off.
    const Color marked = Find(chosen)->GetComponent<Button>()->color;
    for (const char* tab : tabs) {
      if (std::string(tab) == chosen) continue;
      EXPECT_NE(Find(tab)->GetComponent<Button>()->color, marked) << tab << " looks chosen too";
    }
  }
}

TEST_F(GarageScreen, WatchVideoPlaysARewardedVideoThatPaysOnceWhenWatchedAndNothingWhenCancelled) {
  struct Case {
    ShowResult result;
    int paid;
  };
  // A small scene that only builds the ads manager. It is loaded before the garage, so the manager
  // comes from an earlier scene when the video button is pressed.
  SceneManager::Register("AdsFirst", [](SceneBuild&) { PromotionWidgets::BuildAdsManager(); });
  for (const Case c : {Case{ShowResult::Finished, NetworkSteps::kPrimaryReward}, Case{ShowResult::Skipped, 0}}) {
    // Reset comes first, so that the fill and the result chosen after it hold for this row.
    AdNetworks::Reset();
    AdNetworks::SetFill(true);
    AdNetworks::SetHeadlessResult(c.result);
    PromotionWidgets::SetHouseAdverts(false);
    // Put back to 40 for each row, so the reward of the watched video does not count towards the
    // cancelled one.
    PreferenceStore::SetInt(PrefKeys::Earning, 40);
    ASSERT_TRUE(SceneManager::LoadScene("AdsFirst"));
    Frames(1);
    Load();
    Frames(2 * AdNetworks::kCallbackFrames);  // the networks fill
    ASSERT_TRUE(Press("WatchVideoButton"));
    EXPECT_TRUE(AdNetworks::IsShowing());
    Frames(120);
    EXPECT_FALSE(AdNetworks::IsShowing());
    // The exact sum catches a double payment, which would give 40 plus twice the reward.
    EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Earning), 40 + c.paid);
    EXPECT_EQ(TextOf("EarningText"), std::to_string(40 + c.paid) + " XP") << "the balance on screen follows";
  }
  // These settings belong to the whole program, not to the scene, so they are put back for the
  // tests that follow.
  PromotionWidgets::SetHouseAdverts(true);
  AdNetworks::Reset();
}
