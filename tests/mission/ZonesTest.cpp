/*
 * Parks a bus in mission zones and counts the stay notifications each zone receives, because those
 * fill the one screen ring that the zones share. A pass adds 0.007 to the ring; boarding and
 * finish zones make one pass a stay and fill it in 143 stays, parking zones make two and need 72.
 * Zones and the dressMission callback must be set up before StartMission, and the tests then step
 * until a given stay count. That count runs on over separate visits, so a later visit is measured
 * from a count taken at its start.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MissionFixture.h"
#include "game/PrefKeys.h"
#include "mission/FinishPoint.h"
#include "mission/ParkingPoint.h"
#include "mission/StartPoint.h"
#include "mission/ZoneGroundRing.h"
#include "platform/rendering/FillRing.h"

namespace {

using Zones = MissionTest;

// The bus parks inside the zone; each case is one zone type, how many stay notifications fill
// its ring, and what its completion leaves behind.
struct FillCase {
  // Also becomes the suffix of the generated test's name, so it must be unique and hold only
  // letters, digits and underscores.
  const char* name;
  // The test stops one stay short of this as well, so a zone that completes early fails too.
  int staysToComplete;
  // Builds the zone round the bus's spot (before the run starts); returns its listener id.
  std::function<std::string(Zones&)> build;
  // What the completion leaves, one mark each: none may show a stay early, all must after.
  std::function<std::vector<bool>(Zones&)> marks;
};

// GoogleTest finds this by overload lookup when it names a parameter; without it a failure would
// print the struct's raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

// The fixture already brings the test base class, so only the parameter interface is added. The
// cases receive this object as a Zones&, and the members they use must therefore be public.
class ZoneFill : public Zones, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ZoneFill, CompletesOnItsLastStayAndNotOneBefore) {
  const FillCase& c = GetParam();
  // Has to run before StartMission: the stop cases only store a callback here, which builds the
  // stop when the mission is made.
  const std::string zone = c.build(*this);
  StartMission();
  ASSERT_NE(Bus(), nullptr);
  ASSERT_TRUE(StepUntilStays(zone, c.staysToComplete - 1));
  for (bool mark : c.marks(*this)) EXPECT_FALSE(mark) << "one stay short";
  EXPECT_TRUE(ring->IsEnabled());
  // 142 passes of 0.007 make 0.994, from 142 single passes or from 71 parking stays of two passes.
  // One more pass gives 1.001, which is full.
  EXPECT_NEAR(ring->FillAmount(), 0.994f, 1e-4);
  EXPECT_TRUE(zoneSound->IsPlaying());
  ASSERT_TRUE(StepUntilStays(zone, c.staysToComplete));
  for (bool mark : c.marks(*this)) EXPECT_TRUE(mark);
  EXPECT_FALSE(ring->IsEnabled()) << "the full ring is hidden at completion";
}

// The default of -1 keeps a key that was never written from matching the values asked for here, 1
// and 300.
bool KeyIs(std::string_view key, int value) { return PreferenceStore::GetInt(key, -1) == value; }

INSTANTIATE_TEST_SUITE_P(
    Kinds, ZoneFill,
    ::testing::Values(
        FillCase{"Boarding", 143,
                 [](Zones& t) {
                   t.dressMission = [&t](GameObject& mission) { t.MakeStop<StartPoint>(mission, {0, 0, 0}); };
                   return std::string("stop");
                 },
                 [](Zones& t) {
                   // Looked up afresh on each call, since the stop does not exist yet when the
                   // case is defined.
                   auto* zone = GameObject::Find("StopZone")->GetComponent<StartPoint>();
                   return std::vector<bool>{zone->isComplete, t.BusFrozen(), LevelHandler::instance->GirlsInCar};
                 }},
        FillCase{"Finish", 143,
                 [](Zones& t) {
                   t.MakeZone<FinishPoint>("finish", {0, 0, 0});
                   return std::string("finish");
                 },
                 [](Zones& t) {
                   return std::vector<bool>{GameObject::Find("finish")->GetComponent<FinishPoint>()->IsCompleted(),
                                            t.BusFrozen(), KeyIs("Earning", 300), t.completePanel->ActiveSelf()};
                 }},
        FillCase{"Parking", 72,
                 [](Zones& t) {
                   // The last argument is the stop's key number, so completion writes BusStop_2.
                   t.dressMission = [&t](GameObject& mission) { t.MakeStop<ParkingPoint>(mission, {0, 0, 0}, 4, 2); };
                   return std::string("stop");
                 },
                 [](Zones& t) {
                   const auto* stop = GameObject::Find("Stop")->GetComponent<BusStopScript>();
                   return std::vector<bool>{KeyIs("BusStop_2", 1), stop->playercar.Get() == t.BusBody()};
                 }}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST_F(Zones, LeavingEarlyEmptiesAndHidesTheRingAndReEnteringStartsFromZero) {
  MakeZone<StartPoint>("boarding", {0, 0, 0});
  StartMission();
  ASSERT_TRUE(StepUntilStays("boarding", 100));
  // 100 stays of 0.007 each.
  EXPECT_NEAR(ring->FillAmount(), 0.7f, 1e-4);
  MoveBus({40, 0.3f, 0});
  Steps(3);
  EXPECT_EQ(Count("boarding", "exit"), 1);
  EXPECT_EQ(ring->FillAmount(), 0.0f);
  EXPECT_FALSE(ring->IsEnabled());
  EXPECT_FALSE(zoneSound->IsPlaying());

  MoveBus({0, 0.3f, 0});
  // Stays does not restart at zero on re-entry. If it stands at 100 here, the second visit is
  // still short at 242 and complete at 243.
  const int before = Stays("boarding");
  Steps(1);
  ASSERT_EQ(Count("boarding", "enter"), 2);
  EXPECT_TRUE(ring->IsEnabled());
  EXPECT_TRUE(zoneSound->IsPlaying());
  ASSERT_TRUE(StepUntilStays("boarding", before + 142));
  EXPECT_FALSE(GameObject::Find("boarding")->GetComponent<StartPoint>()->isComplete)
      << "the second visit needs its own 143 stays";
  ASSERT_TRUE(StepUntilStays("boarding", before + 143));
  EXPECT_TRUE(GameObject::Find("boarding")->GetComponent<StartPoint>()->isComplete);
}

TEST_F(Zones, TheGroundRingShowsTheScreensFillOnlyWhileTheBusIsInItsZone) {
  GameObject& zone = MakeZone<StartPoint>("boarding", {0, 0, 0}).GetGameObject();
  GameObject& other = MakeZone<FinishPoint>("finish", {0, 0, 200}).GetGameObject();
  FillRing& here = zone.AddComponent<FillRing>();
  FillRing& there = other.AddComponent<FillRing>();
  zone.AddComponent<ZoneGroundRing>().ring = here;
  other.AddComponent<ZoneGroundRing>().ring = there;
  StartMission();
  ASSERT_TRUE(StepUntilStays("boarding", 100));
  Steps(1);  // the rings follow in the frame's update
  EXPECT_NEAR(here.fill, ring->FillAmount(), 1e-6f);
  // Keeps the comparison above from passing on two empty rings; 100 stays should give about 0.7.
  EXPECT_GT(here.fill, 0.6f);
  EXPECT_EQ(there.fill, 0.0f) << "a zone the bus is not in stays empty";
  MoveBus({40, 0.3f, 0});
  Steps(3);
  EXPECT_EQ(here.fill, 0.0f);
}

TEST_F(Zones, ACompletedBoardingZoneCompletesAgainOnlyAfterTheBusLeftIt) {
  // Made without a stop around it, so the zone stays active after completion and can notice the
  // bus leaving and coming back.
  StartPoint& zone = MakeZone<StartPoint>("boarding", {0, 0, 0});
  StartMission();
  ASSERT_TRUE(StepUntilStays("boarding", 143));
  ASSERT_TRUE(zone.isComplete);
  MoveBus({40, 0.3f, 0});
  Steps(2);
  EXPECT_FALSE(zone.isComplete);
  MoveBus({0, 0.3f, 0});
  const int back = Stays("boarding");
  Steps(1);
  ASSERT_TRUE(StepUntilStays("boarding", back + 142));
  EXPECT_FALSE(zone.isComplete);
  ASSERT_TRUE(StepUntilStays("boarding", back + 143));
  EXPECT_TRUE(zone.isComplete);
}

TEST_F(Zones, BoardingCompletionCutsToTheStopFreezesTheBusAndStopsTheSound) {
  GameObject& chase = MakeChaseCamera();
  dressMission = [this](GameObject& mission) { MakeStop<StartPoint>(mission, {0, 0, 0}); };
  StartMission();
  // Can only be found after StartMission, which runs the callback that makes the stop.
  BusStopScript* stop = GameObject::Find("Stop")->GetComponent<BusStopScript>();
  ASSERT_TRUE(StepUntilStays("stop", 143));

  EXPECT_TRUE(BusFrozen());
  EXPECT_FALSE(chase.ActiveSelf());
  EXPECT_TRUE(stop->CutSceneCamera->ActiveSelf());
  EXPECT_FALSE(ring->IsEnabled());
  // The zone is done and is hidden with the bus inside, so the bus never leaves it: the sound
  // stops here, or it would loop to the end of the mission.
  EXPECT_FALSE(zoneSound->IsPlaying()) << "the zone is done: its sound stops";
  EXPECT_TRUE(LevelHandler::instance->GirlsInCar);
  EXPECT_EQ(stop->playercar.Get(), BusBody());
  for (const Handle<GameObject>& girl : stop->Girls) {
    EXPECT_TRUE(girl->GetComponent<Animator>()->GetBool("Walk"));
    EXPECT_TRUE(girl->GetComponent<NavMeshAgent>()->IsEnabled());
    EXPECT_TRUE(girl->GetComponent<AgentScript>()->IsEnabled());
  }

  // While the bus stays, a completed zone does nothing more.
  ring->SetFillAmount(0.5f);
  // If the zone still reacted to stays, twenty more would lift the ring from 0.5 to about 0.64 or
  // show it again.
  Steps(20);
  EXPECT_EQ(ring->FillAmount(), 0.5f);
  EXPECT_FALSE(ring->IsEnabled());
}

TEST_F(Zones, TheFinishPaysOnceHoweverLongTheFrozenBusStays) {
  MakeZone<FinishPoint>("finish", {0, 0, 0});
  StartMission();
  ASSERT_TRUE(StepUntilStays("finish", 143));
  ASSERT_EQ(PreferenceStore::GetInt("Earning"), 300);
  // More than two further fillings of 143 stays, so a zone that started over would pay again. The
  // count ends near 543.
  Steps(400);
  EXPECT_GT(Stays("finish"), 500) << "the frozen bus is still inside";
  EXPECT_EQ(PreferenceStore::GetInt("Earning"), 300);
  EXPECT_EQ(PreferenceStore::GetInt("UnlockedMission"), 1);
}

TEST_F(Zones, AParkingZoneRewritesItsKeyOnEveryStayWhileFullAndStopsTheSound) {
  dressMission = [this](GameObject& mission) { MakeStop<ParkingPoint>(mission, {0, 0, 0}, 4, 7); };
  StartMission();
  ASSERT_TRUE(StepUntilStays("stop", 72));
  ASSERT_EQ(PreferenceStore::GetInt(PrefKeys::BusStopKey(7)), 1);
  EXPECT_FALSE(zoneSound->IsPlaying());
  BusStopScript* stop = GameObject::Find("Stop")->GetComponent<BusStopScript>();
  EXPECT_EQ(stop->playercar.Get(), BusBody());
  EXPECT_TRUE(stop->Girls[0]->GetComponent<AgentScript>()->IsEnabled()) << "the passengers are sent";
  EXPECT_FALSE(BusFrozen()) << "a parking zone leaves the bus free";

  // Cleared by hand because writing 1 over 1 could not be seen. The ring is still full, so a
  // single further stay is enough to write the key again.
  PreferenceStore::SetInt("BusStop_7", 0);
  Steps(1);
  EXPECT_EQ(PreferenceStore::GetInt("BusStop_7"), 1) << "the full ring completes again on the next stay";
}

TEST_F(Zones, AParkingZoneWhoseSecondPassFillsTheRingAimsAtTheStandingPointOnly) {
  dressMission = [this](GameObject& mission) { MakeStop<ParkingPoint>(mission, {0, 0, 0}, 4, 3); };
  StartMission();
  ASSERT_TRUE(StepUntilStays("stop", 1));
  BusStopScript* stop = GameObject::Find("Stop")->GetComponent<BusStopScript>();
  // The ring is shared: another zone left it one step short of an even count.
  ring->SetFillAmount(0.99f);
  // The first pass of this stay takes the ring from 0.99 to 0.997 and the second to 1.004, so it
  // is the second that fills it.
  ASSERT_TRUE(StepUntilStays("stop", 2));
  EXPECT_EQ(stop->playercar.Get(), stop->StandingPoint.Get());
  EXPECT_FALSE(ring->IsEnabled());
  EXPECT_EQ(PreferenceStore::GetInt("BusStop_3", -1), -1) << "the second pass writes no key";
  EXPECT_FALSE(stop->Girls[0]->GetComponent<AgentScript>()->IsEnabled()) << "nor sends anyone";
  // The ring is now full before the first pass, so this stay completes the zone in the usual way,
  // with the key and the bus as the target.
  ASSERT_TRUE(StepUntilStays("stop", 3));
  EXPECT_EQ(PreferenceStore::GetInt("BusStop_3"), 1);
  EXPECT_EQ(stop->playercar.Get(), BusBody());
}

TEST_F(Zones, OnlyTheBusTaggedBodyMovesTheRing) {
  struct Case {
    const char* tag;
  };
  const Case cases[] = {{"Girl"}, {"Player"}, {"Vehicle"}, {"Untagged"}};
  Ground();
  MakeHud();
  // The run is put together by hand here to place the bus at x = 60, outside both zones, so that
  // only the walker can set them off.
  MakeRun(1, 1, {60, 0.3f, 0});
  MakeZone<StartPoint>("boarding", {0, 0, 0});
  MakeZone<FinishPoint>("finish", {0, 0, 20});
  Steps(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // A walker carried through both zones by its transform, as a passenger's agent carries it.
    GameObject& walker = Box("walker", {0, 1, -12}, {0.6f, 1.7f, 0.6f});
    walker.SetTag(c.tag);
    Body(walker, 60, true);
    bool ringMoved = false;
    for (int i = 0; i < 90; ++i) {
      // Moves in half-unit steps from z = -12 to z = 32.5, through the zones at 0 and 20.
      walker.GetTransform().SetPosition({0, 1, -12 + 0.5f * static_cast<float>(i)});
      Steps(1);
      // Gathered over all steps, so a ring or sound that came on for one step and went off again
      // is still caught.
      ringMoved |= ring->IsEnabled() || ring->FillAmount() != 0.0f || zoneSound->IsPlaying();
    }
    EXPECT_GT(Count("boarding", "stay"), 0) << "the walker did cross the zones";
    EXPECT_GT(Count("finish", "stay"), 0);
    EXPECT_FALSE(ringMoved);
    EXPECT_EQ(PreferenceStore::GetInt("Earning"), 0);
    Object::Destroy(walker);
    // Without this, the stays of an earlier walker would satisfy the crossing checks for the next
    // tag.
    log.clear();
    Steps(1);
  }
}

}  // namespace
