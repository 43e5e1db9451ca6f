/*
 * Drives one gameplay screen through its button methods and reads the outcome in shared state: the
 * preference store, the time scale, the audio pause, the input mode and the scene asked of the
 * loader. Each test gets its screen from Open, which stores the preferences before it builds the
 * loader and the screen. Tables that need a fresh screen for each row destroy the screen and its
 * loader at the end of the row, so nothing they hold reaches the next one. Several presses are
 * made while the loader is still waiting, when the old screen can still be pressed.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontend/LoadingManager.h"
#include "mission/MissionFixture.h"
#include "platform/AudioListener.h"
#include "platform/SceneManager.h"
#include "platform/vehicle/VehicleInputMode.h"

namespace {

class GameplayScreen : public MissionTest {
 protected:
  // Not owned here. Open points it at the newest loader, and once a row has destroyed that object
  // the pointer must not be used until the next Open.
  LoadingManager* loader = nullptr;
  // Read while the fixture is constructed, before a test can change the mode. The destructor puts
  // it back even after a failed assertion, so a mode set here does not reach later tests.
  int savedMode_ = VehicleInputMode::Get();

  ~GameplayScreen() override { VehicleInputMode::Set(savedMode_); }

  // The screen of a run of `mission`, with a loader, started.
  gameplayUImanager& Open(int mission, int sound = 0) {
    // Both preferences must be stored before MakeHud and the first frame, because the tests expect
    // the Next button and the mute to follow them from the start.
    PreferenceStore::SetInt("SelectedLevel", mission);
    PreferenceStore::SetInt("Sound", sound);
    loader = &GameObject::Create("Loader").AddComponent<LoadingManager>();
    gameplayUImanager& screen = MakeHud();
    Frames(1);
    return screen;
  }
};

TEST_F(GameplayScreen, NextIsHiddenFromTheStartOnlyOnTheLastMission) {
  struct Case {
    int mission;
    bool nextShown;
  };
  // Mission 14 is the last: from 13 there is still 13 + 1 = 14 to go to, from 14 there is nothing.
  const Case cases[] = {{0, true}, {3, true}, {13, true}, {14, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    gameplayUImanager& screen = Open(c.mission);
    EXPECT_EQ(nextButton->ActiveSelf(), c.nextShown);
    EXPECT_EQ(gameplayUImanager::instance.Get(), &screen);
    Object::Destroy(screen.GetGameObject());
    Object::Destroy(loader->GetGameObject());
    // Gives the two destroyed objects a frame to go before the next row builds new ones.
    Frames(1);
  }
}

TEST_F(GameplayScreen, NextStoresTheRunsMissionPlusOneOnceAndNeverPastTheLast) {
  struct Case {
    int mission;
    int stored;
  };
  // From 3 the first press stores 4; a second press that got through would read 4 and store 5.
  // From 14 the value stays 14.
  const Case cases[] = {{3, 4}, {0, 1}, {13, 14}, {14, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    gameplayUImanager& screen = Open(c.mission);
    screen.Next();
    screen.Next();
    EXPECT_EQ(PreferenceStore::GetInt("SelectedLevel"), c.stored);
    EXPECT_EQ(loader->RequestedScene(), "Gameplay");
    // Half a second at 60 frames a second, so the third press comes later than the first two but
    // before the scene changes.
    Frames(30);
    screen.Next();
    EXPECT_EQ(PreferenceStore::GetInt("SelectedLevel"), c.stored) << "a press during the loader's wait";
    Object::Destroy(screen.GetGameObject());
    Object::Destroy(loader->GetGameObject());
    Frames(1);
  }
}

// After the first way out, every button of the screen ignores presses.
TEST_F(GameplayScreen, OnceAnExitWasAskedForEveryButtonIgnoresPresses) {
  struct Exit {
    const char* name;
    void (gameplayUImanager::*press)();
    const char* scene;
    int storedLevel;
  };
  // Each run opens mission 5, so only Next changes the stored level, to 6.
  const Exit exits[] = {{"Restart", &gameplayUImanager::Restart, "Gameplay", 5},
                        {"Next", &gameplayUImanager::Next, "Gameplay", 6},
                        {"BackToGarage", &gameplayUImanager::BackToGarage, "Garage", 5}};
  struct Press {
    const char* name;
    void (gameplayUImanager::*press)();
  };
  const Press presses[] = {
      {"PauseButton", &gameplayUImanager::PauseButton},
      {"Continue", &gameplayUImanager::Continue},
      {"Restart", &gameplayUImanager::Restart},
      {"Next", &gameplayUImanager::Next},
      {"BackToGarage", &gameplayUImanager::BackToGarage},
      {"ButtonsControl", &gameplayUImanager::ButtonsControl},
      {"SteeringControl", &gameplayUImanager::SteeringControl},
      {"SteeringControls", &gameplayUImanager::SteeringControls},
      {"JoystickControls", &gameplayUImanager::JoystickControls},
  };
  for (const Exit& e : exits) {
    for (const Press& p : presses) {
      SCOPED_TRACE(std::string(e.name) + " then " + p.name);
      // Set again for each pair, so that SteeringControls or JoystickControls getting through
      // would show as a different mode.
      VehicleInputMode::Set(VehicleInputMode::kTouchButtons);
      gameplayUImanager& screen = Open(5);
      (screen.*e.press)();
      EXPECT_TRUE(screen.IsLeaving());
      // Taken after the exit and before the second press, so the comparison below covers that
      // press alone.
      const float tilt = tiltChoice->color.a;
      Frames(20);  // inside the loader's two-second wait
      (screen.*p.press)();
      Frames(20);
      // Each check catches different presses: PauseButton would stop time and open the panel, and
      // Next after Restart would turn the stored 5 into 6.
      EXPECT_EQ(Time::TimeScale(), 1.0f);
      EXPECT_FALSE(AudioListener::IsPaused());
      EXPECT_FALSE(pausePanel->ActiveSelf());
      EXPECT_EQ(loader->RequestedScene(), e.scene);
      EXPECT_EQ(PreferenceStore::GetInt("SelectedLevel"), e.storedLevel);
      EXPECT_EQ(VehicleInputMode::Get(), VehicleInputMode::kTouchButtons);
      EXPECT_EQ(tiltChoice->color.a, tilt);
      Object::Destroy(screen.GetGameObject());
      Object::Destroy(loader->GetGameObject());
      Frames(1);
    }
  }
}

TEST_F(GameplayScreen, PauseStopsTimeAndSoundAndContinueBringsThemBack) {
  gameplayUImanager& screen = Open(2);
  screen.PauseButton();
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_TRUE(AudioListener::IsPaused());
  EXPECT_TRUE(pausePanel->ActiveSelf());
  screen.Continue();
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_FALSE(AudioListener::IsPaused());
  EXPECT_FALSE(pausePanel->ActiveSelf());
}

TEST_F(GameplayScreen, AMutedGameStaysMutedAtTheStartAndAfterContinue) {
  struct Case {
    int sound;
    bool muted;
  };
  // 7 shows that values other than 1 mute too. The row with sound on follows a muted one, so the
  // pause has to be cleared before each Open.
  const Case cases[] = {{1, true}, {0, false}, {7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sound);
    AudioListener::SetPause(false);  // as the loader leaves it on the way in
    gameplayUImanager& screen = Open(1, c.sound);
    EXPECT_EQ(AudioListener::IsPaused(), c.muted) << "at the start";
    screen.PauseButton();
    EXPECT_TRUE(AudioListener::IsPaused());
    // Continue has to respect the stored preference: with Sound at 1 the listener stays paused
    // although the game runs again.
    screen.Continue();
    EXPECT_EQ(AudioListener::IsPaused(), c.muted) << "after Continue";
    Object::Destroy(screen.GetGameObject());
    Object::Destroy(loader->GetGameObject());
    Frames(1);
  }
}

TEST_F(GameplayScreen, LeavingFromThePauseRestoresTimeAndSoundBeforeTheLoad) {
  struct Case {
    const char* name;
    void (gameplayUImanager::*press)();
    const char* scene;
  };
  const Case cases[] = {{"Restart", &gameplayUImanager::Restart, "Gameplay"},
                        {"Next", &gameplayUImanager::Next, "Gameplay"},
                        {"BackToGarage", &gameplayUImanager::BackToGarage, "Garage"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gameplayUImanager& screen = Open(4);
    screen.PauseButton();
    (screen.*c.press)();
    // Checked with no frame in between, so the exit method itself must restore time and sound
    // rather than leave that to a later update.
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::IsPaused());
    EXPECT_EQ(loader->RequestedScene(), c.scene);
    Object::Destroy(screen.GetGameObject());
    Object::Destroy(loader->GetGameObject());
    Frames(1);
  }
}

TEST_F(GameplayScreen, WithoutAnAdvertManagerRestartStillLoadsTheScene) {
  // The registered scene holds one marker object. Finding it shows that the scene was built, which
  // its name alone would not.
  SceneManager::Register("Gameplay", [](SceneBuild& build) { build.AddStep([] { GameObject::Create("NextRun"); }); });
  gameplayUImanager& screen = Open(0);
  screen.Restart();
  bool arrived = false;
  // At most 400 frames, over six seconds at 60 a second, which leaves room for the loader's
  // two-second wait; the loop ends as soon as the scene is there.
  for (int i = 0; i < 400 && !arrived; ++i) {
    Frames(1);
    arrived = SceneManager::ActiveSceneName() == "Gameplay" && GameObject::Find("NextRun") != nullptr;
  }
  EXPECT_TRUE(arrived);
}

TEST_F(GameplayScreen, ControlChoicesHighlightByOpacityAndSetTheInputMode) {
  struct Case {
    const char* name;
    void (gameplayUImanager::*highlight)();
    void (gameplayUImanager::*mode)();  // null: the highlight alone
    float buttons, tilt, steering, joystick;
    int inputMode;
  };
  // The chosen control has opacity 1 and the other three 0.2. The row without a mode method
  // expects the joystick, the mode set before each row, because a highlight must not change the
  // mode.
  const Case cases[] = {
      {"buttons", &gameplayUImanager::ButtonsControl, &gameplayUImanager::ButtonsControls, 1, 0.2f, 0.2f, 0.2f,
       VehicleInputMode::kTouchButtons},
      {"steering", &gameplayUImanager::SteeringControl, &gameplayUImanager::SteeringControls, 0.2f, 0.2f, 1, 0.2f,
       VehicleInputMode::kSteeringWheel},
      {"tilt highlight alone", &gameplayUImanager::TiltControl, nullptr, 0.2f, 1, 0.2f, 0.2f,
       VehicleInputMode::kJoystick},
      {"tilt", &gameplayUImanager::TiltControl, &gameplayUImanager::TiltControls, 0.2f, 1, 0.2f, 0.2f,
       VehicleInputMode::kTilt},
      {"joystick", &gameplayUImanager::JoystickControl, &gameplayUImanager::JoystickControls, 0.2f, 0.2f, 0.2f, 1,
       VehicleInputMode::kJoystick},
  };
  // One screen serves all the rows, so each highlight must also dim the choice the row before it
  // lit.
  gameplayUImanager& screen = Open(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VehicleInputMode::Set(VehicleInputMode::kJoystick);
    (screen.*c.highlight)();
    if (c.mode) (screen.*c.mode)();
    EXPECT_FLOAT_EQ(buttonsChoice->color.a, c.buttons);
    EXPECT_FLOAT_EQ(tiltChoice->color.a, c.tilt);
    EXPECT_FLOAT_EQ(steeringChoice->color.a, c.steering);
    EXPECT_FLOAT_EQ(joystickChoice->color.a, c.joystick);
    for (Image* choice : {buttonsChoice, tiltChoice, steeringChoice, joystickChoice}) {
      EXPECT_FLOAT_EQ(choice->color.r, 0.9f) << "only the opacity changes";
      EXPECT_FLOAT_EQ(choice->color.g, 0.5f);
      EXPECT_FLOAT_EQ(choice->color.b, 0.1f);
    }
    EXPECT_EQ(VehicleInputMode::Get(), c.inputMode);
  }
  // The compass call must leave the mode from the last row, the closed panel and the running time
  // as they are.
  screen.EnableCompass();
  EXPECT_EQ(VehicleInputMode::Get(), VehicleInputMode::kJoystick);
  EXPECT_FALSE(pausePanel->ActiveSelf());
  EXPECT_EQ(Time::TimeScale(), 1.0f);
}

}  // namespace
