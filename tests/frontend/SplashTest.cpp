/*
 * Builds the splash screen, the loading manager and the dot row by hand, steps the engine through
 * frames and seconds, and reads back what the components did. The fixtures make the widgets, hide
 * the bars and the panel that a load is expected to reveal, then attach the component and hand it
 * its references. Scenes to load are registered first, with enough empty steps to spread a load
 * over several frames. A loader needs one frame before it takes requests, because its shared
 * instance is set in Start.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "content/UiFactory.h"
#include "frontend/LoadingImage.h"
#include "frontend/LoadingManager.h"
#include "frontend/Splash.h"
#include "platform/SceneManager.h"

namespace {

// A scene that takes `slices` frames to build and marks itself with an object named "built".
void RegisterSlowScene(const std::string& name, int slices) {
  // The callback runs when the scene is built, after this function has returned, so both values
  // are captured by copy.
  SceneManager::Register(name, [slices, name](SceneBuild& build) {
    for (int i = 0; i < slices; ++i) build.AddStep([] {});
    // The marker is added after the empty steps, so finding it shows that the build went through
    // to its end.
    build.AddStep([name] { GameObject::Create("built:" + name); });
  });
}

}  // namespace

TEST(SplashProgress, BarAndLabelFollowTheLoadProgressOverNineTenths) {
  struct Case {
    float progress;
    float bar;
    const char* label;
  };
  // The bar is progress / 0.9 capped at 1, and the label cuts off its fraction: 0.6 / 0.9 = 0.667
  // gives "66%", not "67%", and 0.8999 still reads "99%". At 1.0 the quotient is 1.11, which the
  // cap brings back to 1.
  const Case cases[] = {
      {0.0f, 0.0f, "0%"},     {0.45f, 0.5f, "50%"}, {0.6f, 0.6666667f, "66%"},
      {0.8999f, 0.99988f, "99%"}, {0.9f, 1.0f, "100%"}, {1.0f, 1.0f, "100%"},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Splash::BarValue(c.progress), c.bar, 1e-4) << c.progress;
    EXPECT_EQ(Splash::PercentLabel(c.progress), c.label) << c.progress;
  }
}

class SplashScene : public EngineTest {
 protected:
  // The scene name and the widgets are filled in after AddComponent but before the caller runs a
  // frame, so they are in place when the component starts. The bar begins hidden so that a test
  // can see the load reveal it.
  Splash& MakeSplash(const std::string& next) {
    Canvas& canvas = UiFactory::MakeCanvas("c");
    bar_ = &UiFactory::MakeSlider(canvas, "bar", 0, 0, 100, 10);
    bar_->GetGameObject().SetActive(false);
    label_ = &UiFactory::MakeText(canvas, "label", "", 0, 0, 100, 10);
    Splash& s = canvas.GetGameObject().AddComponent<Splash>();
    s.LoadingSceneName = next;
    s.sliderBar = *bar_;
    s.loadingText = *label_;
    return s;
  }
  Slider* bar_ = nullptr;
  Text* label_ = nullptr;
};

TEST_F(SplashScene, KeepsTheScreenOnWaitsTwoSecondsThenLoadsBehindTheBar) {
  RegisterSlowScene("SplashNext", 9);
  MakeSplash("SplashNext");
  Frames(1);
  EXPECT_EQ(Screen::SleepTimeout(), Screen::NeverSleep);
  // One frame plus 1.9 seconds stays just short of the two-second wait.
  Seconds(1.9);
  EXPECT_FALSE(bar_->GetGameObject().ActiveSelf()) << "the bar shows only when the load starts";
  EXPECT_TRUE(engine().Scenes().IsLoading() == false);
  // Watch the label climb while the slices run.
  std::vector<std::string> labels;
  while (SceneManager::ActiveSceneName() != "SplashNext") {
    Frames(1);
    // The frame just run may have switched scenes, and label_ points into the old one, so the
    // scene name is checked again before the pointer is used.
    if (SceneManager::ActiveSceneName() != "SplashNext" && !label_->text.empty()) labels.push_back(label_->text);
    // Ends the test if the load is still not done after 40 label readings.
    ASSERT_LT(labels.size(), 40u);
  }
  EXPECT_EQ(labels.front(), "0%");
  EXPECT_EQ(labels.back(), "100%");
  EXPECT_GT(labels.size(), 5u) << "the load took several frames";
  EXPECT_NE(GameObject::Find("built:SplashNext"), nullptr);
}

class LoaderScene : public EngineTest {
 protected:
  // The advert stays active inside a hidden panel. ActiveSelf reads an object's own flag, not its
  // parent's, so tests can still tell whether the loader switched the advert off.
  LoadingManager& MakeLoader() {
    Canvas& canvas = UiFactory::MakeCanvas("c");
    panel_ = &UiFactory::MakePanel(canvas, "panel", 0, 0, 10, 10);
    panel_->GetGameObject().SetActive(false);
    bar_ = &UiFactory::MakeSlider(*panel_, "bar", 0, 0, 100, 10);
    bar_->GetGameObject().SetActive(false);
    ad_ = &UiFactory::MakePanel(*panel_, "ad", 0, 0, 10, 10);
    LoadingManager& l = canvas.GetGameObject().AddComponent<LoadingManager>();
    l.LoadingPanel = panel_->GetGameObject();
    l.sliderBar = *bar_;
    l.Advertisement = ad_->GetGameObject();
    Frames(1);  // Start sets instance
    return l;
  }
  Panel* panel_ = nullptr;
  Panel* ad_ = nullptr;
  Slider* bar_ = nullptr;
};

TEST_F(LoaderScene, ResetsTimeAndSoundShowsThePanelAndLoadsAfterTwoSeconds) {
  RegisterSlowScene("LoaderA", 3);
  LoadingManager& loader = MakeLoader();
  ASSERT_EQ(LoadingManager::instance.Get(), &loader);
  // Stopped time and paused sound are the state a paused game leaves behind; the request has to
  // undo both, or a delay counted in game time would not run out.
  Time::SetTimeScale(0);
  AudioListener::SetPause(true);
  loader.LoadScene("LoaderA");
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_FALSE(AudioListener::IsPaused());
  EXPECT_TRUE(panel_->GetGameObject().ActiveSelf());
  Seconds(1.9);
  EXPECT_FALSE(loader.HasStartedLoad());
  // Brings the total to 2.1 seconds, so the two checks bracket the end of the delay.
  Seconds(0.2);
  EXPECT_TRUE(loader.HasStartedLoad());
  EXPECT_TRUE(bar_->GetGameObject().ActiveSelf());
  Seconds(0.5);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "LoaderA");
  EXPECT_FALSE(LoadingManager::instance) << "the loader went with its scene";
}

// The first request's delay ends at 2.0 s and the second's would end at 3.0 s. The check at 2.05 s
// finds the load begun by the first delay, but with the name that the second request left.
TEST_F(LoaderScene, TwoRequestsInTheDelayLoadOnceWithTheLastName) {
  RegisterSlowScene("LoaderA", 3);
  RegisterSlowScene("LoaderB", 3);
  LoadingManager& loader = MakeLoader();
  loader.LoadScene("LoaderA");
  Seconds(1.0);
  loader.LoadScene("LoaderB");
  Seconds(1.05);  // the first delay has passed, the second has not
  EXPECT_TRUE(loader.HasStartedLoad());
  std::vector<std::string> activated;
  SceneManager::Activated().AddListener([&](const std::string& n) { activated.push_back(n); });
  // Runs well past 3.0 s, so a second load started by the later delay would show up as another
  // entry in the list.
  Seconds(3);
  EXPECT_EQ(activated, (std::vector<std::string>{"LoaderB"}));
}

TEST_F(LoaderScene, ARequestAfterTheLoadBeganChangesNothingOfTheLoad) {
  // Thirty steps keep this load unfinished when the second request arrives at 2.1 s.
  RegisterSlowScene("LoaderA", 30);
  RegisterSlowScene("LoaderB", 3);
  LoadingManager& loader = MakeLoader();
  loader.LoadScene("LoaderA");
  Seconds(2.1);
  ASSERT_TRUE(loader.HasStartedLoad());
  Time::SetTimeScale(0);
  loader.LoadScene("LoaderB");
  // The late request still replaces the requested name and resets the time scale, while the
  // running load keeps its own target.
  EXPECT_EQ(loader.RequestedScene(), "LoaderB");
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  Seconds(3);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "LoaderA");
}

TEST_F(LoaderScene, TheRateUsAdvertWaitsForAFirstCompletedMission) {
  struct Case {
    int unlocked;  // "UnlockedMission": missions completed
    bool shown;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{14, true}}) {
    SCOPED_TRACE(c.unlocked);
    // Set before MakeLoader, whose frame starts the loader, so the value is there when the
    // advert's visibility is decided.
    PreferenceStore::SetInt("UnlockedMission", c.unlocked);
    LoadingManager& loader = MakeLoader();
    EXPECT_EQ(ad_->GetGameObject().ActiveSelf(), c.shown);
    Object::Destroy(loader.GetGameObject());
    Frames(1);
  }
}

TEST_F(LoaderScene, AdvertLinksTheGamesStorePageAndRejectHidesIt) {
  PreferenceStore::SetInt("UnlockedMission", 1);
  LoadingManager& loader = MakeLoader();
  loader.AdvertisementAccept();
  ASSERT_EQ(Application::OpenedUrls().size(), 1u);
  EXPECT_NE(Application::OpenedUrls()[0].find("/store/apps/details?id=com.citybus.game"), std::string::npos);
  EXPECT_TRUE(ad_->GetGameObject().ActiveSelf()) << "accept leaves the panel";
  loader.Reject();
  EXPECT_FALSE(ad_->GetGameObject().ActiveSelf());
}

using Dots = EngineTest;

TEST_F(Dots, ShowOneByOneEveryHalfSecondThenStartOver) {
  GameObject& row = GameObject::Create("row");
  std::vector<GameObject*> dots;
  for (int i = 0; i < 3; ++i) {
    GameObject& d = GameObject::Create("dot" + std::to_string(i));
    d.GetTransform().SetParent(&row.GetTransform());
    dots.push_back(&d);
  }
  LoadingImage& li = row.AddComponent<LoadingImage>();
  for (GameObject* d : dots) li.Dots.emplace_back(*d);
  // Writes the row as one digit a dot, so "110" means the first two are shown.
  auto shown = [&] {
    std::string s;
    for (GameObject* d : dots) s += d->ActiveSelf() ? '1' : '0';
    return s;
  };
  Frames(1);
  // The first dot appears on the first frame, without a half-second wait. With three dots the
  // pattern then repeats every 1.5 seconds.
  EXPECT_EQ(shown(), "100");
  Seconds(0.5);
  EXPECT_EQ(shown(), "110");
  Seconds(0.5);
  EXPECT_EQ(shown(), "111");
  Seconds(0.5);
  EXPECT_EQ(shown(), "100") << "all hidden and the first shown again in the same frame";
  Seconds(0.5);
  EXPECT_EQ(shown(), "110");
}

TEST_F(Dots, NoDotsEndsTheRoutineAtOnce) {
  GameObject::Create("row").AddComponent<LoadingImage>();
  Frames(2);
  // A routine left running over an empty list would be counted here.
  EXPECT_EQ(engine().RunningRoutineCount(), 0);
}
