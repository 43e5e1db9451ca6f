/*
 * Drives a GamePlayController through the start of a run, its failure and its completion, in
 * scenes put together from the fixture's parts. Saved choices are written before MakeRun, and a
 * few steps then let the controller make its bus and mission and report errors. A step is 0.02 s
 * of game time, so the failure delay of 1.5 s is bracketed by counting steps. Tests that run
 * several cases in one scene destroy the bus, the mission and the controller after each case,
 * because the checks look objects up by name.
 */
#include <gtest/gtest.h>

#include <string>

#include "mission/FinishPoint.h"
#include "mission/MissionFixture.h"
#include "platform/Scene.h"

namespace {

using RunStart = MissionTest;

// An object already marked for destruction is skipped even while the scene still lists it, so
// leftovers of an earlier case are not taken for duplicates.
int CountNamed(const std::string& name) {
  int n = 0;
  for (const auto& o : Engine::Current().ActiveScene().Objects()) {
    n += (o->Name() == name && !o->IsDestroying()) ? 1 : 0;
  }
  return n;
}

TEST_F(RunStart, MakesTheChosenBusAtItsPointUnrotatedAndTheChosenMissionAtTheOrigin) {
  // Neither index is 0, so a controller that ignored the saved values would make Bus0 and Mission0
  // and fail here. Index 2 is also the last of the three buses.
  PreferenceStore::SetInt("SelectedCar", 2);
  PreferenceStore::SetInt("SelectedLevel", 6);
  Ground();
  MakeHud();
  MakeRun(3, 15, {5, 0.3f, -7});
  LogCapture logs;
  Steps(2);
  ASSERT_NE(Bus(), nullptr);
  EXPECT_EQ(Bus()->Name(), "Bus2");
  EXPECT_EQ(CountNamed("Bus2"), 1);
  EXPECT_EQ(CountNamed("Bus0") + CountNamed("Bus1"), 0);
  const Transform& t = Bus()->GetTransform();
  // Two steps have passed since the bus was made, so its place is compared with a tolerance, not
  // exactly.
  EXPECT_NEAR(Vector3::Distance(t.Position(), {5, 0.3f, -7}), 0, 0.05f);
  EXPECT_GT(Vector3::Dot(t.Forward(), Vector3::Forward()), 0.999f);
  EXPECT_EQ(Bus()->GetTransform().Parent(), nullptr) << "a top-level object";

  GameObject* mission = GameObject::Find("Mission6");
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(mission->GetTransform().Position(), Vector3::Zero());
  EXPECT_EQ(run->SelectedCar, 2);
  EXPECT_EQ(run->SelectedMission, 6);
  EXPECT_EQ(run->KilledPassengers, 0);
  EXPECT_FALSE(run->isLevelFailed);
  EXPECT_EQ(GamePlayController::instance.Get(), run);

  // The mission's handler shows its start object, hides the finish and forbids boarding.
  ASSERT_NE(LevelHandler::instance.Get(), nullptr);
  EXPECT_TRUE(LevelHandler::instance->StartPoint->ActiveSelf());
  EXPECT_FALSE(LevelHandler::instance->FinishPoint->ActiveSelf());
  EXPECT_FALSE(LevelHandler::instance->GirlsInCar);
  EXPECT_EQ(logs.CountErrors(), 0);
}

TEST_F(RunStart, ASavedIndexOutsideItsListGivesOneErrorLineAndIndexZero) {
  struct Case {
    const char* key;
    int saved;
    const char* bus;      // the bus made
    const char* mission;  // the mission made
  };
  // The bad values are one past the end (3 of 3 buses, 15 of 15 missions), negative, and far too
  // large. The other key stays at a valid 0, so the single error must come from the key under
  // test.
  const Case cases[] = {
      {"SelectedCar", 3, "Bus0", "Mission0"},     {"SelectedCar", -1, "Bus0", "Mission0"},
      {"SelectedCar", 1 << 30, "Bus0", "Mission0"}, {"SelectedLevel", 15, "Bus0", "Mission0"},
      {"SelectedLevel", -4, "Bus0", "Mission0"},
  };
  Ground();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.saved));
    // Both keys go back to 0 first; otherwise the bad value of the case before would remain and
    // add a second error line.
    PreferenceStore::SetInt("SelectedCar", 0);
    PreferenceStore::SetInt("SelectedLevel", 0);
    PreferenceStore::SetInt(c.key, c.saved);
    LogCapture logs;
    GamePlayController& controller = MakeRun(3, 15);
    Steps(2);
    EXPECT_EQ(logs.CountErrors(), 1);
    EXPECT_TRUE(logs.ContainsError(c.key));
    EXPECT_TRUE(logs.ContainsError(std::to_string(c.saved)));
    EXPECT_EQ(CountNamed(c.bus), 1);
    EXPECT_EQ(CountNamed(c.mission), 1);
    ASSERT_NE(Bus(), nullptr);
    EXPECT_EQ(Bus()->Name(), c.bus);
    // The saved value itself is left for its writers to mend.
    EXPECT_EQ(PreferenceStore::GetInt(c.key), c.saved);
    // The cases share one scene, and each makes a Bus0 and a Mission0. Without this, the next case
    // would count two of each. The step afterwards lets the destruction take effect.
    Object::Destroy(*Bus());
    Object::Destroy(*GameObject::Find(c.mission));
    Object::Destroy(controller.GetGameObject());
    Steps(1);
  }
}

TEST_F(RunStart, ASceneWithoutAVehicleControllerGetsAClearErrorAndTheZonesDoNotCrash) {
  Ground();
  MakeHud();
  MakeZone<FinishPoint>("finish", {0, 0, 0});
  LogCapture logs;
  // The last argument leaves the bus without a VehicleController. It is still made, at the finish
  // zone's own position, so the zone has something to react to.
  GamePlayController& c = MakeRun(1, 1, {0, 0.3f, 0}, false);
  Steps(2);
  EXPECT_EQ(c.PlayerCar.Get(), nullptr);
  EXPECT_TRUE(logs.ContainsError("VehicleController"));
  EXPECT_EQ(logs.CountErrors(), 1);
  // The bus that cannot be found is not frozen, but the finish zone still completes the run.
  ASSERT_NE(GameObject::Find("Bus0"), nullptr);
  // Waits up to 300 steps, or 6 s, and stops as soon as the panel opens, so a zone that never
  // completes the run fails the check below instead of hanging.
  for (int i = 0; i < 300 && !completePanel->ActiveSelf(); ++i) Steps(1);
  EXPECT_TRUE(completePanel->ActiveSelf());
  EXPECT_EQ(PreferenceStore::GetInt("Earning"), 300);
  EXPECT_FALSE(GameObject::Find("Bus0")->GetComponent<Rigidbody>()->IsKinematic());
}

TEST_F(RunStart, EmptyBusAndMissionListsAreReportedNotIndexed) {
  // The controller is added bare, so both lists are empty. Falling back to index 0, as for a bad
  // saved index, would not help: an empty list has no element 0.
  GameObject::Create("GameController").AddComponent<GamePlayController>();
  LogCapture logs;
  Steps(2);
  EXPECT_TRUE(logs.ContainsError("no buses"));
  EXPECT_TRUE(logs.ContainsError("no missions"));
}

// ---- kills and failure ----

class Kills : public MissionTest {
 protected:
  void SetUp() override { StartMission(); }
  // This only raises the count. The controller reacts on a later step, so the tests step once
  // before they read the counter or the failed flag.
  void Kill(int n = 1) { run->KilledPassengers += n; }
};

TEST_F(Kills, TwoKillsOnlyCountTheThirdOpensTheFailurePanelOneAndAHalfSecondsLater) {
  Kill(2);
  Steps(1);
  EXPECT_EQ(killCounter->text, "2");
  // 200 steps are 4 s, well beyond the delay, so a failure wrongly started by the second kill
  // would show by now.
  Steps(200);
  EXPECT_FALSE(failedPanel->ActiveSelf());
  EXPECT_FALSE(run->isLevelFailed);

  Kill();
  Steps(1);
  EXPECT_EQ(killCounter->text, "3") << "the counter shows the third kill at once";
  EXPECT_TRUE(run->isLevelFailed);
  Steps(72);  // 1.44 s
  EXPECT_FALSE(failedPanel->ActiveSelf());
  Steps(5);  // 1.54 s
  EXPECT_TRUE(failedPanel->ActiveSelf());
  EXPECT_FALSE(BusFrozen()) << "failing freezes nothing";
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  // The default of -1 tells a key that was never written from one written as 0.
  EXPECT_EQ(PreferenceStore::GetInt("Earning", -1), -1) << "and writes no key";
}

TEST_F(Kills, AFourthKillDuringTheDelayCountsButDoesNotOpenThePanelTwice) {
  Kill(3);
  Steps(1);
  Steps(25);  // half a second into the delay
  Kill();
  Steps(1);
  EXPECT_EQ(killCounter->text, "4");
  // The fourth kill came about half a second after the third. Had it restarted the delay, the
  // panel would open only at about 2 s and still be closed here.
  Steps(50);  // 1.54 s since the third
  ASSERT_TRUE(failedPanel->ActiveSelf());
  // The player closes the panel; a second delay would open it again.
  failedPanel->SetActive(false);
  Steps(150);
  EXPECT_FALSE(failedPanel->ActiveSelf());
  Kill();
  Steps(150);
  EXPECT_EQ(killCounter->text, "5");
  EXPECT_FALSE(failedPanel->ActiveSelf()) << "a kill after the delay starts none either";
}

TEST_F(Kills, PausingDuringTheDelayHoldsThePanelBackUntilTheGameResumes) {
  Kill(3);
  Steps(1);
  Steps(50);  // 1 s into the delay
  Time::SetTimeScale(0);
  Steps(500);  // 10 s of real time, none of game time
  EXPECT_FALSE(failedPanel->ActiveSelf());
  Time::SetTimeScale(1);
  // 50 steps before the pause and 22 after it make 1.44 s of game time, just short of the delay;
  // six more bring it to 1.56 s.
  Steps(22);
  EXPECT_FALSE(failedPanel->ActiveSelf());
  Steps(6);
  EXPECT_TRUE(failedPanel->ActiveSelf());
}

TEST_F(Kills, LevelFailedOpensThePanelAfterTheDelayWithoutTouchingTheCount) {
  run->LevelFailed();
  Steps(70);
  EXPECT_FALSE(failedPanel->ActiveSelf());
  Steps(8);
  EXPECT_TRUE(failedPanel->ActiveSelf());
  EXPECT_EQ(run->KilledPassengers, 0);
  // The flag belongs to the third kill, not to the panel: a direct LevelFailed opens the panel and
  // leaves the flag alone.
  EXPECT_FALSE(run->isLevelFailed);
}

// ---- completion ----

using Completion = MissionTest;

TEST_F(Completion, UnlocksTheNextMissionOnlyWhenItWasTheNewestAndNeverPastTheLast) {
  struct Case {
    const char* name;
    int unlocked;  // -1: never written
    int mission;
    int earning;
    int kills;
    int unlockedAfter;
  };
  // With 15 missions the last index is 14. Finishing mission 6 with 6 unlocked gives 7, replaying
  // 2 with 5 unlocked leaves 5, and finishing 14 leaves 14.
  const Case cases[] = {
      {"fresh progress, mission 0", -1, 0, -1, 0, 1},
      {"the newest mission", 6, 6, 900, 0, 7},
      {"a replay of an older mission", 5, 2, 1500, 0, 5},
      {"the last mission", 14, 14, 4200, 0, 14},
      {"the newest but one", 13, 13, 3900, 0, 14},
      {"after the third kill", 3, 3, 0, 3, 4},
  };
  Ground();
  MakeHud();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PreferenceStore::SetInt("SelectedLevel", c.mission);
    // The store is not cleared between cases, so the case that needs unwritten keys has to come
    // first; further down, -1 would keep what the previous case left.
    if (c.unlocked >= 0) PreferenceStore::SetInt("UnlockedMission", c.unlocked);
    if (c.earning >= 0) PreferenceStore::SetInt("Earning", c.earning);
    const int before = PreferenceStore::GetInt("Earning");
    GamePlayController& controller = MakeRun(1, 15);
    Steps(2);
    controller.KilledPassengers = c.kills;
    // Lets the controller notice the kills, so in the last case LevelComplete arrives while the
    // failure delay is running and must still pay and unlock.
    Steps(1);
    // The HUD is shared by all cases, and the previous completion left this panel open.
    completePanel->SetActive(false);
    controller.LevelComplete();
    EXPECT_EQ(PreferenceStore::GetInt("UnlockedMission"), c.unlockedAfter);
    EXPECT_EQ(PreferenceStore::GetInt("Earning"), before + 300) << "every completion pays";
    EXPECT_TRUE(completePanel->ActiveSelf());
    Object::Destroy(*Bus());
    Object::Destroy(*GameObject::Find("Mission" + std::to_string(c.mission)));
    Object::Destroy(controller.GetGameObject());
    Steps(1);
  }
}

}  // namespace
