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

namespace {

class GameplayKeysTest : public EngineTest {
 protected:
  GameplayKeysTest() {
    RegisterScenes(ContentOptions{});
    SceneManager::LoadScene("Gameplay");
    Frames(3);
  }
  void Tap(KeyCode key) {
    InputFeed::Key(key, true);
    Frames(1);
    InputFeed::Key(key, false);
    Frames(1);
  }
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
  Heard().ClearPlays();
  Tap(KeyCode::H);
  int horns = 0;
  for (const auto& p : Heard().Plays()) horns += p.clip == "Horn" ? 1 : 0;
  EXPECT_EQ(horns, 1);
}

}  // namespace
