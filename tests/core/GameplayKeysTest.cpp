// The driving screen's keys in the real "Gameplay" scene: Esc pauses and continues through the
// screen's buttons, H sounds the horn.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "content/Scenes.h"
#include "core/gameplayUImanager.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/input/Input.h"
#include "platform/Button.h"
#include "platform/vehicle/VehicleInputMode.h"

namespace {

// Loads the whole driving scene for each test, feeds it key taps or presses its buttons by name,
// and reads the result from the pause panel, the time scale and the sounds the null audio backend
// recorded. The three frames after loading give the scene time to start before the first input. A
// restart replaces the gameplayUImanager, so its instance has to be fetched again afterwards.
class GameplayKeysTest : public EngineTest {
 protected:
  GameplayKeysTest() {
    RegisterScenes(ContentOptions{});
    SceneManager::LoadScene("Gameplay");
    Frames(3);
  }
  // Press and release fall on separate frames, so the game sees both changes and a second tap of
  // the same key counts as a new press.
  void Tap(KeyCode key) {
    InputFeed::Key(key, true);
    Frames(1);
    InputFeed::Key(key, false);
    Frames(1);
  }
  // The cast is to a reference, so any other backend throws at once instead of giving a null
  // pointer.
  NullAudioBackend& Heard() { return dynamic_cast<NullAudioBackend&>(AudioSystem::Get().Backend()); }
};

TEST_F(GameplayKeysTest, EscapePausesAndContinues) {
  gameplayUImanager* ui = gameplayUImanager::instance.Get();
  ASSERT_NE(ui, nullptr);
  ASSERT_FALSE(ui->PausePanel->ActiveSelf());
  Tap(KeyCode::Escape);
  EXPECT_TRUE(ui->PausePanel->ActiveSelf());
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  Tap(KeyCode::Escape);
  EXPECT_FALSE(ui->PausePanel->ActiveSelf());
  EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(GameplayKeysTest, HSoundsTheHornOnce) {
  // Drops whatever was played while the scene loaded, so only the tap's own sounds are counted.
  Heard().ClearPlays();
  Tap(KeyCode::H);
  int horns = 0;
  for (const auto& p : Heard().Plays()) horns += p.clip == "Horn" ? 1 : 0;
  EXPECT_EQ(horns, 1);
}

TEST_F(GameplayKeysTest, ThePauseMenuShowsTheControlsChosenBeforeARestart) {
  // The mode outlives the run; so must what the pause menu says about it.
  const int before = VehicleInputMode::Get();
  gameplayUImanager* ui = gameplayUImanager::instance.Get();
  ASSERT_NE(ui, nullptr);
  ASSERT_TRUE(Button::PressNamed("PauseButton"));
  ASSERT_TRUE(Button::PressNamed("SteeringChoice"));
  EXPECT_EQ(VehicleInputMode::Get(), VehicleInputMode::kSteeringWheel);
  ASSERT_TRUE(Button::PressNamed("PauseRestart"));
  // A new instance, or none for a moment, ends the wait; the two frames after it let the new
  // screen start. The limit turns a restart that never comes into a failed assertion. From here on
  // the old pointer is only compared, never followed.
  for (int i = 0; i < 1200 && gameplayUImanager::instance.Get() == ui; ++i) Frames(1);
  Frames(2);
  gameplayUImanager* again = gameplayUImanager::instance.Get();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again, ui) << "the mission restarted";
  EXPECT_EQ(again->Steering->color.a, gameplayUImanager::kChosenOpacity);
  EXPECT_EQ(again->Buttons->color.a, gameplayUImanager::kOtherOpacity);
  EXPECT_EQ(again->Tilt->color.a, gameplayUImanager::kOtherOpacity);
  EXPECT_EQ(again->Joystick->color.a, gameplayUImanager::kOtherOpacity);
  // The mode is shared beyond this scene, so the earlier choice is put back for the tests that
  // follow.
  VehicleInputMode::Set(before);
}

}  // namespace
