/*
 * Builds a garage screen from plain objects and checks stepping between buses, buying, choosing,
 * tinting, the stat bars and the sound and time settings applied on enabling. Garage::Make
 * assembles the screen and wakes it last; the tests then call its handlers, mostly through Press,
 * and read the results from the widgets, PreferenceStore and the plays recorded by the null audio
 * backend. Tests with a table of screens build a new one per case and destroy it with its loader
 * before the next. Stored preferences outlast those screens, so the order of cases and writes
 * matters.
 */
#include "garage/VehicleSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "content/SoundSynth.h"
#include "content/UiFactory.h"
#include "frontend/LoadingManager.h"
#include "game/PrefKeys.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"

namespace {

// The garage screen over `n` buses priced 0, 600, 1200, 2100, ...: each bus template an empty
// object named "bus<i>", the stat bars 0..100, the texts, the four buttons, the warning and the
// paint panel shown as the scene shows them, a click source and a scene loader.
class Garage : public EngineTest {
 protected:
  VehicleSelection& Make(int n = 4) {
    loader_ = &GameObject::Create("loader").AddComponent<LoadingManager>();
    Canvas& canvas = UiFactory::MakeCanvas("garage");
    canvas.GetGameObject().SetActive(false);  // so the fields are set before it wakes
    VehicleSelection& g = canvas.GetGameObject().AddComponent<VehicleSelection>();
    AudioSource& click = canvas.GetGameObject().AddComponent<AudioSource>();
    click.clip = SoundSynth::Get(Sounds::Click);
    g.ClickSound = click;
    for (int i = 0; i < n; ++i) {
      const std::string name = "bus" + std::to_string(i);
      // The name is captured by value because the garage calls this factory later, when the loop's
      // own string is gone.
      g.Cars.emplace_back(name, [name]() -> GameObject& { return GameObject::Create(name); });
      g.Name.push_back("Bus " + std::to_string(i));
      // The four prices repeat with 3000 added per round: bus 4 costs 0 + 3000, and bus 5 costs
      // 600 + 3000 = 3600.
      g.Price.push_back(kPrices[i % 4] + 3000 * (i / 4));
      g.BodyMaterial.push_back(std::make_shared<Material>("body" + std::to_string(i)));
      // The four stats start from different numbers and change by one per bus, so a bar fed from
      // the wrong list or the wrong bus shows a wrong value. Bus 2, for example, has 12, 22, 32
      // and 98.
      g.SpeedValue.push_back(10.0f + static_cast<float>(i));
      g.AccelerationValue.push_back(20.0f + static_cast<float>(i));
      g.HandleValue.push_back(30.0f + static_cast<float>(i));
      g.GripValue.push_back(100.0f - static_cast<float>(i));
    }
    for (::Handle<Slider>* bar : {&g.Speed, &g.Acceleration, &g.Handle, &g.Grip}) {
      Slider& s = UiFactory::MakeSlider(canvas, "bar", 0, 0, 10, 10);
      s.SetRange(0, 100);
      *bar = s;
    }
    g.PriceText = UiFactory::MakeText(canvas, "price", "", 0, 0, 10, 10);
    g.NameText = UiFactory::MakeText(canvas, "name", "", 0, 0, 10, 10);
    g.EarningText = UiFactory::MakeText(canvas, "earning", "", 0, 0, 10, 10);
    g.LeftBtn = UiFactory::MakeButton(canvas, "left", "<", 0, 0, 10, 10).GetGameObject();
    g.RightBtn = UiFactory::MakeButton(canvas, "right", ">", 0, 0, 10, 10).GetGameObject();
    g.selectbtn = UiFactory::MakeButton(canvas, "select", "", 0, 0, 10, 10).GetGameObject();
    g.buyBtn = UiFactory::MakeButton(canvas, "buy", "", 0, 0, 10, 10).GetGameObject();
    g.buyBtn->SetActive(false);
    g.WarningPanel = UiFactory::MakePanel(canvas, "warning", 0, 0, 10, 10).GetGameObject();
    g.WarningPanel->SetActive(false);
    g.ColorSelection = UiFactory::MakePanel(canvas, "paint", 0, 0, 10, 10).GetGameObject();
    GameObject& spot = GameObject::Create("spawn");
    // A spot away from the origin, so a bus that was never moved to the spawn point fails the
    // position check.
    spot.GetTransform().SetPosition({3, 0.3f, -2});
    spot.GetTransform().SetEulerAngles({0, 140, 0});
    g.SpawnPoint = spot;
    // Wakes the garage with its fields filled in. What it does on enabling happens within this
    // call, so a test can check it as soon as Make returns, without running a frame.
    canvas.GetGameObject().SetActive(true);
    garage_ = &g;
    return g;
  }

  // "L" and "R" for the arrows, "B" buy, "S" select, "V" the video button.
  void Press(const std::string& presses) {
    // Calls the handlers directly and not through the Button components, so an arrow can be
    // pressed even while it is hidden. The cases that step past either end depend on this.
    for (char c : presses) {
      switch (c) {
        case 'L': garage_->LeftBtnFun(); break;
        case 'R': garage_->RightBtnFun(); break;
        case 'B': garage_->BuyBtn(); break;
        case 'S': garage_->SelectBtn(); break;
        case 'V': garage_->WatchVideo(); break;
        // FAIL also returns from Press, so the letters after an unknown one are not pressed.
        default: FAIL() << "no press '" << c << "'";
      }
    }
  }
  // The buses standing in the scene once this frame's destruction is done.
  std::vector<std::string> BusesOnShow() {
    // This frame moves the whole scene on, timers and stat bars included, so the call is not a
    // pure query.
    Frames(1);
    std::vector<std::string> out;
    for (const auto& o : engine().ActiveScene().Objects()) {
      if (o->Name().starts_with("bus") && !o->IsDestroying()) out.push_back(o->Name());
    }
    return out;
  }
  bool Shown(const ::Handle<GameObject>& o) const { return o->ActiveSelf(); }
  std::string PriceText() const { return garage_->PriceText->text; }
  // Counts the click sounds recorded so far, including those of earlier cases. Tests take the
  // count before an action and compare the difference.
  int Clicks() {
    auto* heard = dynamic_cast<NullAudioBackend*>(&AudioSystem::Get().Backend());
    int n = 0;
    for (const auto& play : heard->Plays()) n += play.clip == Sounds::Click ? 1 : 0;
    return n;
  }
  // The default of -1 tells a balance that was never written from a stored balance of 0.
  static int Earning() { return PreferenceStore::GetInt(PrefKeys::Earning, -1); }

  static constexpr int kPrices[] = {0, 600, 1200, 2100};
  VehicleSelection* garage_ = nullptr;
  LoadingManager* loader_ = nullptr;
};

}  // namespace

TEST_F(Garage, AFirstRunShowsBusZeroOwnedWithSelectAndABalanceOfZero) {
  VehicleSelection& g = Make();
  Frames(1);
  // This test stores nothing itself, so the 1 has to come from the garage giving bus 0 to the
  // player.
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::CarKey(0)), 1);
  EXPECT_EQ(PriceText(), "OWNED");
  EXPECT_EQ(g.EarningText->text, "0 XP");
  EXPECT_EQ(g.NameText->text, "Bus 0");
  EXPECT_TRUE(Shown(g.selectbtn));
  EXPECT_FALSE(Shown(g.buyBtn));
  EXPECT_FALSE(Shown(g.LeftBtn));
  EXPECT_TRUE(Shown(g.ColorSelection));
  EXPECT_EQ(g.carindex, 0);
  EXPECT_EQ(VehicleSelection::instance.Get(), &g);
  EXPECT_EQ(BusesOnShow(), std::vector<std::string>{"bus0"});
  ASSERT_TRUE(g.TempCar);
  EXPECT_EQ(g.TempCar->GetTransform().Position(), Vector3(3, 0.3f, -2)) << "the bus stands on the spawn point";
}

TEST_F(Garage, APurchaseNeedsTheWholePriceAndTakesExactlyIt) {
  struct Case {
    const char* what;
    int balance;
    int ownedValue;  // the bus's "Car1" before the purchase
    bool bought;
    int balanceAfter;
  };
  const Case cases[] = {
      {"one short", 599, 0, false, 599},
      {"exact", 600, 0, true, 0},
      {"more", 1000, 0, true, 400},
      {"an ownership value of 2 is not owned", 600, 2, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both values are written anew for each case, because a purchase in the case before leaves its
    // balance and a "Car1" of 1 behind.
    PreferenceStore::SetInt(PrefKeys::Earning, c.balance);
    PreferenceStore::SetInt(PrefKeys::CarKey(1), c.ownedValue);
    VehicleSelection& g = Make();
    Press("R");
    EXPECT_EQ(PriceText(), "BUY: 600 XP");
    EXPECT_TRUE(Shown(g.buyBtn));
    // Counted after the step to bus 1, so the arrow's click is left out and the buy press must add
    // exactly one, refused or not.
    const int clicks = Clicks();
    Press("B");
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(Earning(), c.balanceAfter);
    // A refusal must leave the stored value as it was, while a purchase writes 1 even over the 2
    // of the last case.
    EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::CarKey(1), -1), c.bought ? 1 : c.ownedValue);
    EXPECT_EQ(PriceText(), c.bought ? "OWNED" : "BUY: 600 XP");
    EXPECT_EQ(Shown(g.buyBtn), !c.bought);
    EXPECT_EQ(Shown(g.selectbtn), c.bought);
    EXPECT_EQ(Shown(g.ColorSelection), c.bought);
    EXPECT_EQ(Shown(g.WarningPanel), !c.bought);
    // The balance text is read after one more frame, whereas the price block above must already be
    // right when the press returns.
    Frames(1);
    EXPECT_EQ(g.EarningText->text, std::to_string(c.balanceAfter) + " XP") << "the balance follows at once";
    Object::Destroy(g.GetGameObject());
    Object::Destroy(loader_->GetGameObject());
    Frames(1);
  }
}

TEST_F(Garage, TheWarningHidesOneSecondAfterTheFirstRefusal) {
  VehicleSelection& g = Make();
  Press("RB");
  Seconds(0.5);
  Press("B");  // refused again while it shows
  EXPECT_TRUE(Shown(g.WarningPanel));
  // Now 1.05 s after the first refusal but only 0.55 s after the second. Had the second press
  // restarted the second, the warning would stay up until 1.5 s and the check would fail.
  Seconds(0.55);
  EXPECT_FALSE(Shown(g.WarningPanel)) << "the first refusal's second is up";
  EXPECT_EQ(Earning(), -1) << "a refusal writes nothing";
}

TEST_F(Garage, SteppingStopsAtBothEndsAndKeepsOneBusOnShow) {
  struct Case {
    int buses;
    const char* presses;
    int index;
    bool leftShown;
    bool rightShown;
  };
  // Each row starts from bus 0 on a new screen, so "RRRL" visits 1, 2, 3 and ends on 2.
  const Case cases[] = {
      {4, "L", 0, false, true},     // previous at bus 0 keeps bus 0
      {4, "R", 1, true, true},
      {4, "RRR", 3, true, false},
      {4, "RRRR", 3, true, false},  // next at the last bus keeps it
      {4, "RRRL", 2, true, true},
      {4, "RLL", 0, false, true},
      {1, "R", 0, true, false},     // a single bus: next shows the previous button...
      {1, "RL", 0, false, true},    // ...and previous hides it again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.buses) + " buses, " + c.presses);
    VehicleSelection& g = Make(c.buses);
    const int clicks = Clicks();
    Press(c.presses);
    // The number of clicks equals the number of presses, so an arrow that cannot move any further
    // still clicks.
    EXPECT_EQ(Clicks(), clicks + static_cast<int>(std::string(c.presses).size())) << "every arrow clicks";
    EXPECT_EQ(g.carindex, c.index);
    EXPECT_EQ(Shown(g.LeftBtn), c.leftShown);
    EXPECT_EQ(Shown(g.RightBtn), c.rightShown);
    EXPECT_EQ(g.NameText->text, "Bus " + std::to_string(c.index));
    EXPECT_EQ(BusesOnShow(), std::vector<std::string>{"bus" + std::to_string(c.index)});
    Object::Destroy(g.GetGameObject());
    Object::Destroy(loader_->GetGameObject());
    // The bus is an object of its own and has to go too, or BusesOnShow would count it in the next
    // case. Destruction waits for the frame below, so g can still be read here.
    Object::Destroy(*g.TempCar);
    Frames(1);
  }
}

TEST_F(Garage, ThePriceBlockShowsOwnedOrThePriceWithTheMatchingButtons) {
  PreferenceStore::SetInt(PrefKeys::CarKey(2), 1);
  VehicleSelection& g = Make();
  struct Step {
    char press;
    const char* price;
    bool owned;
  };
  // Goes to buses 1, 2 and 3 and back to 2, so the buttons have to change from buy to select and
  // back again, and the owned bus is reached from both sides.
  const Step steps[] = {{'R', "BUY: 600 XP", false}, {'R', "OWNED", true}, {'R', "BUY: 2100 XP", false},
                        {'L', "OWNED", true}};
  for (const Step& s : steps) {
    Press(std::string(1, s.press));
    Frames(1);
    SCOPED_TRACE("bus " + std::to_string(g.carindex));
    EXPECT_EQ(PriceText(), s.price);
    EXPECT_EQ(Shown(g.buyBtn), !s.owned);
    EXPECT_EQ(Shown(g.selectbtn), s.owned);
    EXPECT_EQ(Shown(g.ColorSelection), s.owned);
  }
}

TEST_F(Garage, StatBarsCloseThreeTimesTheFrameTimeOfTheGapEachFrame) {
  VehicleSelection& g = Make();
  Frames(1);
  // One frame of 1/60 s from 0 closes 5 % of the gap.
  EXPECT_NEAR(g.Speed->Value(), 10.0f * 0.05f, 1e-4f);
  EXPECT_NEAR(g.Grip->Value(), 100.0f * 0.05f, 1e-4f);
  Frames(59);
  // Each frame leaves 0.95 of the gap, and 0.95 to the power of 60 is about 0.046, so grip stands
  // near 95.4.
  EXPECT_NEAR(g.Grip->Value(), 100.0f * (1.0f - std::pow(0.95f, 60.0f)), 0.01f) << "about 95 % within a second";
  // Lets the bars settle almost fully on bus 0's values before the step to another bus.
  Frames(240);
  Press("RR");
  // Handling stands at about 30, bus 0's value, and bus 2 has 32, so the next frame brings it to
  // about 30.1.
  const float before = g.Handle->Value();
  Frames(1);
  EXPECT_NEAR(g.Handle->Value(), before + (32.0f - before) * 0.05f, 1e-4f) << "toward the bus now on show";
  // A long frame closes the whole gap, never more.
  Frames(1, 1.0f);
  // Three times a frame of 1 s would be 3 gaps, and from about 20.1 the bar would shoot past 22 to
  // about 25.8. The share is capped at 1, so it lands on bus 2's value.
  EXPECT_FLOAT_EQ(g.Acceleration->Value(), 22.0f);
}

TEST_F(Garage, EnablingAppliesTheSavedSoundAndNormalTime) {
  struct Case {
    int sound;  // -1: absent
    bool pausedBefore;
    bool paused;
  };
  // The listener starts in the opposite state in each row, so a garage that left it alone would
  // fail. The row with no stored value must come first, since a value written by a later row stays
  // stored.
  const Case cases[] = {{-1, true, false}, {0, true, false}, {1, false, true}, {2, false, true}};
  for (const Case& c : cases) {
    if (c.sound >= 0) PreferenceStore::SetInt(PrefKeys::Sound, c.sound);
    AudioListener::SetPause(c.pausedBefore);
    // Stops the clock beforehand, so the 1 expected below can only come from the garage waking.
    Time::SetTimeScale(0);
    VehicleSelection& g = Make();
    EXPECT_EQ(AudioListener::IsPaused(), c.paused) << "Sound " << c.sound;
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    Object::Destroy(g.GetGameObject());
    Object::Destroy(loader_->GetGameObject());
    Frames(1);
  }
}

TEST_F(Garage, SelectStoresTheBusOnShowAndBackGoesToTheMenuThroughTheLoader) {
  VehicleSelection& g = Make();
  Frames(1);  // the loader takes its place
  PreferenceStore::SetInt(PrefKeys::CarKey(1), 1);
  Press("R");
  g.SetRedColor();  // a tint is not stored with the choice
  const int clicks = Clicks();
  Press("S");
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::SelectedCar, -1), 1);
  // The request is read from the loader without running a frame, so the garage is still there for
  // the way back to the menu below.
  EXPECT_EQ(loader_->RequestedScene(), "LevelSelection");
  EXPECT_EQ(Clicks(), clicks + 1);
  // Reading back the default of -1 means that no red paint value was stored for this bus.
  EXPECT_EQ(PreferenceStore::GetFloat(PrefKeys::PaintKey(1, PrefKeys::RedMat), -1.0f), -1.0f);
  g.BackToMainMenu();
  EXPECT_EQ(loader_->RequestedScene(), "MainMenu");
}

TEST_F(Garage, TintsColourTheBodyOfTheBusOnShowSilently) {
  struct Case {
    // A pointer to the member function, so one loop can call all six tints on the same garage.
    void (VehicleSelection::*tint)();
    Color color;
  };
  const Case cases[] = {{&VehicleSelection::SetYellowColor, {1, 0.92156863f, 0.015686275f, 1}},
                        {&VehicleSelection::SetBlackColor, {0, 0, 0, 1}},
                        {&VehicleSelection::SetBlueColor, {0, 0, 1, 1}},
                        {&VehicleSelection::SetRedColor, {1, 0, 0, 1}},
                        {&VehicleSelection::SetGreenColor, {0, 1, 0, 1}},
                        {&VehicleSelection::SetWhiteColor, {1, 1, 1, 1}}};
  VehicleSelection& g = Make();
  // Passes bus 1 on the way to bus 2. Its material must stay white through all the tints, which
  // shows that they follow the bus on show.
  Press("RR");
  const int clicks = Clicks();
  for (const Case& c : cases) {
    (g.*c.tint)();
    const Color got = g.BodyMaterial[2]->GetColor();
    EXPECT_NEAR(got.r, c.color.r, 1e-6f);
    EXPECT_NEAR(got.g, c.color.g, 1e-6f);
    EXPECT_NEAR(got.b, c.color.b, 1e-6f);
    EXPECT_EQ(got.a, 1.0f);
    EXPECT_EQ(g.BodyMaterial[1]->GetColor(), Color::White()) << "only the bus on show";
  }
  EXPECT_EQ(Clicks(), clicks);
  // The click count has not moved during the tints, so this press accounts for the one click that
  // is added.
  Press("V");
  EXPECT_EQ(Clicks(), clicks + 1) << "the video button clicks";
  EXPECT_EQ(Earning(), -1) << "and grants nothing";
}

