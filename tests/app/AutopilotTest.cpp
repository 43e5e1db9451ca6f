// Mission 0 played by the autopilot through the real menus, scenes and physics, from a fresh
// store: what it writes to the save, and the event lines it prints on the way.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "MissionScene.h"
#include "TestSupport.h"
#include "app/Autopilot.h"
#include "app/CommandLine.h"
#include "content/Scenes.h"
#include "game/PrefKeys.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/vehicle/PlayerDriver.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRecovery.h"

namespace {

// Runs the autopilot against the real game, then checks the saved preferences and the event lines
// it printed. The first fixture loads the splash scene and alternates one autopilot frame with one
// engine tick until the pilot finishes, fails or runs out of time. The second starts a mission
// directly and looks at which driver holds the bus's seat. Both hand the pilot a string stream,
// which the tests search for its lines. The last test needs no engine and covers the command-line
// flags.
class AutopilotRun : public EngineTest {
 protected:
  std::ostringstream out;

  // Plays from the splash until the autopilot is done or `limit` game seconds have passed.
  void Play(Autopilot& pilot, double limit) {
    RegisterScenes(ContentOptions{});
    SceneManager::LoadScene("Splash");
    // The limit is simulated time: at 1/60 s a tick, 400 seconds allow 24000 frames, however fast
    // the machine runs them.
    const int frames = static_cast<int>(limit * 60);
    // A failure ends the loop as a finish does, and running out of frames sets neither, so callers
    // assert Finished() and use Failed() to tell the two bad endings apart.
    for (int i = 0; i < frames && !pilot.Finished() && !pilot.Failed(); ++i) {
      pilot.Frame();
      engine().Tick(1.0f / 60.0f);
    }
  }
};

TEST_F(AutopilotRun, MissionZeroFromAFreshSavePaysAndUnlocksTheNextMission) {
  // Seeded before Play loads the first scene, so random draws on the way start from the same state
  // each run.
  Random::InitState(5);
  Autopilot pilot(1, out);
  Play(pilot, 400);
  ASSERT_TRUE(pilot.Finished()) << (pilot.Failed() ? pilot.Reason() : "still playing") << "\n" << out.str();
  EXPECT_EQ(pilot.Completed(), 1);
  // The -1 default makes an unwritten key fail the check. It matters for SelectedLevel below,
  // where a default of 0 would pass as the expected value.
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::UnlockedMission, -1), 1);
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Earning, -1), 300);
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::SelectedLevel, -1), 0);
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::PrivacyPolicy, 0), 1) << "the main menu's consent was accepted";
  const std::string log = out.str();
  // Each line is searched from the start of the log, so this proves that it was printed, not in
  // what order.
  for (const char* line : {"autoplay: mission 0 start", "autoplay: mission 0 boarding started",
                           "autoplay: mission 0 passenger 4 boarded", "autoplay: mission 0 boarding complete",
                           "autoplay: mission 0 completed (1 of 1)"}) {
    EXPECT_NE(log.find(line), std::string::npos) << "missing '" << line << "' in:\n" << log;
  }
  EXPECT_EQ(log.find(" kill "), std::string::npos) << log;
}

TEST_F(AutopilotRun, FromSavedProgressItPlaysTheNewestUnlockedMission) {
  PreferenceStore::SetInt(PrefKeys::UnlockedMission, 3);
  PreferenceStore::SetInt(PrefKeys::PrivacyPolicy, 1);
  Autopilot pilot(1, out);
  Play(pilot, 600);
  ASSERT_TRUE(pilot.Finished()) << (pilot.Failed() ? pilot.Reason() : "still playing") << "\n" << out.str();
  EXPECT_NE(out.str().find("autoplay: mission 3 start"), std::string::npos) << out.str();
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::UnlockedMission, -1), 4);
  // No earnings were stored beforehand, so the balance is the one mission's reward alone.
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Earning, -1), 300);
}

TEST_F(AutopilotRun, WithEnoughXpItBuysTheNextBusInTheGarageAndDrivesIt) {
  PreferenceStore::SetInt(PrefKeys::UnlockedMission, 2);
  PreferenceStore::SetInt(PrefKeys::PrivacyPolicy, 1);
  PreferenceStore::SetInt(PrefKeys::Earning, 700);  // the second bus costs 600, the third 1200
  Autopilot pilot(1, out);
  Play(pilot, 600);
  ASSERT_TRUE(pilot.Finished()) << (pilot.Failed() ? pilot.Reason() : "still playing") << "\n" << out.str();
  EXPECT_EQ(pilot.Spent(), 600);
  EXPECT_NE(out.str().find("autoplay: bought Metro Glide for 600 XP"), std::string::npos) << out.str();
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::SelectedCar, -1), 1);
  // The purchase leaves 100 and the mission pays 300, which gives the 400 XP that the summary
  // below must also report.
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Earning, -1), 700 - 600 + 300);
  EXPECT_NE(pilot.Summary(1, 1).find("; spent 600 XP on buses, 400 XP left"), std::string::npos) << pilot.Summary(1, 1);
}

// The route driver at the wheel of the real mission's bus: it takes the one driver seat from
// the player, and while it drives the player's keys move nothing; when the autopilot goes, the
// player has the wheel back. Blocked for good, it resets the bus from inside its step.
class AutopilotAtTheWheel : public MissionScene {
 protected:
  std::ostringstream out;

  // Unlike Play, this does not stop when the pilot finishes or fails, so the caller checks
  // Failed() afterwards.
  void Drive(Autopilot& pilot, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      pilot.Frame();
      Frames(1);
    }
  }
};

TEST_F(AutopilotAtTheWheel, TheRouteDriverDrivesWhileThePlayerHoldsReverseAndGivesTheWheelBack) {
  // Held by pointer so that the test can destroy the pilot midway, which is what hands the seat
  // back.
  auto pilot = std::make_unique<Autopilot>(1, out);  // there as the mission's scene opens
  StartMission(0, 1);
  VehicleController* bus = Bus();
  ASSERT_NE(bus, nullptr);
  // Taken before the pilot's first frame, while the player's driver still has the seat. The shared
  // pointer keeps that driver at hand to be questioned and compared later.
  const std::shared_ptr<VehicleDriver> player = bus->Driver();
  ASSERT_NE(dynamic_cast<PlayerDriver*>(player.get()), nullptr);

  const Vector3 from = bus->GetTransform().Position();
  InputFeed::Key(KeyCode::DownArrow, true);  // full reverse, all the while
  Drive(*pilot, 12);
  ASSERT_FALSE(pilot->Failed()) << pilot->Reason();
  // Asking the displaced driver directly proves that the held key arrives, so the forward motion
  // comes from who has the seat and not from lost input.
  EXPECT_EQ(player->Drive(*bus).throttle, -1.0f) << "the player's keys ask for full reverse";
  EXPECT_EQ(bus->Driver(), pilot->Driver()) << "the route driver sits in the one seat";
  EXPECT_GT(Vector3::Distance(bus->GetTransform().Position(), from), 20.0f) << "it drove its route\n" << out.str();
  EXPECT_GT(bus->ForwardSpeed(), 2.0f) << "forward, whatever the player's keys ask";

  pilot.reset();
  EXPECT_EQ(bus->Driver(), player) << "the player's driver is back in the seat";
  // The key is still down. Four seconds let the bus, rolling forward from its route, come to a
  // stop first and then gather speed backwards.
  Seconds(4);
  EXPECT_EQ(bus->CurrentInput().throttle, -1.0f);
  EXPECT_LT(bus->ForwardSpeed(), 0.0f) << "the player's reverse stops it and backs it up";
  InputFeed::Key(KeyCode::DownArrow, false);
}

TEST_F(AutopilotAtTheWheel, AgainstAWallItBacksAwayTwiceThenResetsTheBusAndPlansOnFromTheLane) {
  auto pilot = std::make_unique<Autopilot>(1, out);
  StartMission(0, 1);
  VehicleController* bus = Bus();
  ASSERT_NE(bus, nullptr);
  const VehicleRecovery* recovery = bus->GetComponent<VehicleRecovery>();
  ASSERT_NE(recovery, nullptr);
  // A wall across the avenue a few metres ahead, wider than the bus can steer round.
  const Transform& t = bus->GetTransform();
  GameObject& wall = GameObject::Create("Wall");
  // Set 16 ahead along the bus's own heading and turned like it, so the width of 40 lies across
  // its way. The 1.5 is half the wall's height of 3, which puts its foot level with the bus's
  // origin.
  wall.GetTransform().SetPosition(t.Position() + t.Forward() * 16.0f + Vector3{0, 1.5f, 0});
  wall.GetTransform().SetRotation(t.Rotation());
  wall.AddComponent<BoxCollider>().SetSize({40, 3, 1});

  // Stops at the first reset, with one game minute as the cap. A run that never resets leaves the
  // count at 0 and fails the check for 1 below.
  for (int i = 0; i < 60 * 60 && recovery->Resets() == 0 && !pilot->Failed(); ++i) {
    pilot->Frame();
    Frames(1);
  }
  ASSERT_FALSE(pilot->Failed()) << pilot->Reason();
  const std::string log = out.str();
  const size_t first = log.find("autoplay: mission 0 blocked; backing up");
  ASSERT_NE(first, std::string::npos) << log;
  // Each search starts from the match before it, so the order is proved too: two separate
  // back-ups, then the reset. The + 1 keeps the first line from being found again.
  const size_t second = log.find("autoplay: mission 0 blocked; backing up", first + 1);
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_NE(log.find("autoplay: mission 0 wedged; reset the bus", second), std::string::npos) << log;
  EXPECT_EQ(recovery->Resets(), 1);
  EXPECT_EQ(log.find("no way on from the reset"), std::string::npos) << "a route planned from the lane\n" << log;
  EXPECT_EQ(bus->Driver(), pilot->Driver()) << "still at the wheel after the reset";
}

TEST(AutopilotFlags, TheKeyboardDriverIsAskedForWithTheAutoplayAndOnlyWithIt) {
  std::string error;
  const std::optional<CommandLine> keys = CommandLine::Parse({"--headless", "--autoplay", "--keyboard"}, error);
  ASSERT_TRUE(keys) << error;
  EXPECT_TRUE(keys->keyboard);
  const std::optional<CommandLine> plain = CommandLine::Parse({"--autoplay"}, error);
  ASSERT_TRUE(plain) << error;
  EXPECT_FALSE(plain->keyboard);
  // A refusal is an empty optional with the reason left in the shared string, so the text is
  // compared straight after this call.
  EXPECT_FALSE(CommandLine::Parse({"--keyboard"}, error));
  EXPECT_EQ(error, "citybus: --keyboard needs --autoplay");
}

}  // namespace
