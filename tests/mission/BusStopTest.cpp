/*
 * Takes a bus stop through boarding in a small physics scene: the bus fills the stop's zone and is
 * frozen, passengers walk into it, and the fourth aboard releases it and shows the finish. Tests
 * that need a mission call Open first, then either Board, which waits for the zone to fill, or act
 * on passengers before that can happen. The door button and stop list tests skip Open and build
 * just the objects they use. Passengers aboard are recognised by being inactive.
 */
#include <gtest/gtest.h>

#include <string>

#include "MissionFixture.h"
#include "mission/BusStopsParent.h"
#include "mission/FinishPoint.h"
#include "mission/ShowDoorButtonTrigger.h"
#include "mission/StandPointScript.h"
#include "mission/StartPoint.h"
#include "platform/navigation/NavTestWorld.h"

namespace {

// A mission whose stop stands where the bus is made, with a finish zone 30 m on, on the 20 m
// test floor of navigation mesh the passengers walk on.
class BusStop : public MissionTest {
 protected:
  // Null until Open runs, because the mission's recipe fills in stop and finish while the mission
  // is being built.
  BusStopScript* stop = nullptr;
  GameObject* finish = nullptr;
  GameObject* chase = nullptr;

  void Open(int passengers = 4) {
    // The mesh, the chase camera and dressMission must all be in place before StartMission, which
    // builds the mission and steps it twice; the stop looks for the camera as it starts.
    NavMeshSystem::Get().SetNavMesh(BuildTestMesh(Blocker::None));
    chase = &MakeChaseCamera();
    // The count is captured by copy because the fixture keeps this function after Open returns.
    dressMission = [this, passengers](GameObject& mission) {
      stop = &MakeStop<StartPoint>(mission, {0, 0, 0}, passengers);
      GameObject& zone = Trigger("FinishZone", {0, 0, 40}, {6, 6, 14});
      zone.GetTransform().SetParent(&mission.GetTransform(), true);
      zone.AddComponent<FinishPoint>();
      mission.GetComponent<LevelHandler>()->FinishPoint = zone;
      finish = &zone;
    };
    StartMission();
    ASSERT_NE(stop, nullptr);
  }
  // Fills the stop's boarding zone: the bus is frozen and the passengers are sent.
  void Board() {
    // Single steps make the wait end on exactly 143 stays; at 0.02 s a step and one stay per step
    // that is 2.86 s.
    ASSERT_TRUE(StepUntilStays("stop", 143));
    ASSERT_TRUE(BusFrozen());
  }
  int Aboard() const {
    int n = 0;
    // Boarding deactivates a passenger and does not destroy it, so the handles in Girls stay
    // usable here.
    for (const Handle<GameObject>& g : stop->Girls) n += g->ActiveSelf() ? 0 : 1;
    return n;
  }
  // Carries a passenger into the bus's body by its transform, as its agent would.
  void WalkIntoBus(GameObject& passenger) {
    // The agent is switched off first so that it cannot steer the passenger away from the position
    // set next.
    passenger.GetComponent<NavMeshAgent>()->SetEnabled(false);
    // The body's box reaches 1.25 m to the side and the passenger's trigger sphere has a 0.7 m
    // radius, so at 1.5 m the sphere reaches in to 0.8 m and overlaps the bus.
    passenger.GetTransform().SetPosition(BusBody()->GetTransform().Position() + Vector3{1.5f, 0, 0});
    Steps(1);
  }
};

TEST_F(BusStop, FourPassengersWalkInAndTheFourthReleasesTheBusAndShowsTheFinish) {
  Open();
  EXPECT_EQ(stop->ChaseCamera.Get(), chase) << "the stop found the chase camera at its start";
  EXPECT_FALSE(finish->ActiveSelf()) << "hidden at the start of the mission";
  Board();
  for (const Handle<GameObject>& g : stop->Girls) {
    EXPECT_NEAR(Vector3::Distance(g->GetComponent<NavMeshAgent>()->Destination(), BusBody()->GetTransform().Position()),
                0, 0.3f);
  }
  // They walk; each vanishes as it touches the bus, and the stop ends boarding in the frame of
  // the fourth.
  int boardedSeen = 0;
  // Checking after every step catches a release that comes too early; 1500 steps allow 30 s of
  // walking.
  for (int i = 0; i < 1500 && Aboard() < 4; ++i) {
    Steps(1);
    ASSERT_GE(Aboard(), boardedSeen);
    boardedSeen = Aboard();
    if (Aboard() < 4) {
      EXPECT_TRUE(BusFrozen());
      EXPECT_FALSE(finish->ActiveSelf());
    }
  }
  ASSERT_EQ(Aboard(), 4) << "every passenger reached the bus";
  EXPECT_FALSE(BusFrozen());
  EXPECT_TRUE(chase->ActiveSelf());
  EXPECT_FALSE(stop->CutSceneCamera->ActiveSelf());
  EXPECT_FALSE(stop->ParkingPoint->ActiveSelf()) << "the stop's zone is hidden";
  EXPECT_TRUE(finish->ActiveSelf());
  // The fourth passenger resets the count, so it reads 0 here and not 4.
  EXPECT_EQ(stop->TotalGirlsInCar, 0);
}

TEST_F(BusStop, APassengerWhoTouchesTheBusBeforeBoardingIsAllowedStays) {
  Open();
  // Sent, as a parking zone sends passengers, while no boarding zone has completed.
  GameObject& first = *stop->Girls[0];
  // Only a few steps have passed since the start, far short of the 143 stays Board waits for, so
  // the touch comes before boarding is allowed.
  first.GetComponent<AgentScript>()->SetEnabled(true);
  WalkIntoBus(first);
  Steps(2);
  EXPECT_TRUE(first.ActiveSelf());
  EXPECT_EQ(stop->TotalGirlsInCar, 0);
  EXPECT_FALSE(LevelHandler::instance->GirlsInCar);
  EXPECT_FALSE(BusFrozen());
}

TEST_F(BusStop, AFifthPassengerCountsAgainFromZeroAndChangesNothingElse) {
  Open(5);
  Board();
  // Each call runs one step, so the four are counted one after another, while the fifth, who
  // starts 5.5 m to the side, has no time to arrive on foot.
  for (int i = 0; i < 4; ++i) WalkIntoBus(*stop->Girls[static_cast<size_t>(i)]);
  ASSERT_EQ(Aboard(), 4);
  ASSERT_FALSE(BusFrozen());
  ASSERT_TRUE(finish->ActiveSelf());
  // The bus drives a little; the fifth catches it up.
  WalkIntoBus(*stop->Girls[4]);
  Steps(5);
  EXPECT_FALSE(stop->Girls[4]->ActiveSelf());
  // The fourth set the count back to 0 and the fifth adds 1; the bus would be released again only
  // at four.
  EXPECT_EQ(stop->TotalGirlsInCar, 1);
  EXPECT_FALSE(BusFrozen());
  EXPECT_TRUE(finish->ActiveSelf());
  EXPECT_TRUE(chase->ActiveSelf());
  EXPECT_FALSE(stop->CutSceneCamera->ActiveSelf());
}

// Release depends on a count of four, not on the stop running out of passengers, so three aboard
// leave the count at 3 and the cut-scene view on.
TEST_F(BusStop, ThreePassengersLeaveTheBusFrozenAtTheStop) {
  Open(3);
  Board();
  for (int i = 0; i < 3; ++i) WalkIntoBus(*stop->Girls[static_cast<size_t>(i)]);
  Steps(50);
  EXPECT_EQ(stop->TotalGirlsInCar, 3);
  EXPECT_TRUE(BusFrozen());
  EXPECT_TRUE(stop->CutSceneCamera->ActiveSelf());
  EXPECT_FALSE(finish->ActiveSelf());
}

TEST_F(BusStop, APassengerWalksToWhereTheBusWasWhenSentEvenIfItMovesOn) {
  Open();
  GameObject& bus = *Bus();
  // The zone has not filled, so the test gives the stop its bus by hand before sending the
  // passenger.
  stop->playercar = BusBody();
  const Vector3 then = BusBody()->GetTransform().Position();
  GameObject& p = *stop->Girls[1];
  p.GetComponent<NavMeshAgent>()->SetEnabled(true);
  p.GetComponent<AgentScript>()->SetEnabled(true);
  p.GetComponent<AgentScript>()->SitInCar();
  // The bus jumps about 9.2 m (7 m by 6 m), far beyond the 0.3 m tolerance, so a destination that
  // followed it would fail the check.
  bus.GetTransform().SetPosition({-7, 0.3f, -6});
  Steps(30);
  EXPECT_NEAR(Vector3::Distance(p.GetComponent<NavMeshAgent>()->Destination(), then), 0, 0.3f);
}

TEST_F(BusStop, APassengerStopsAtAStandingPointAndOtherBodiesDoNot) {
  Open();
  MoveBus({-60, 0.3f, 0});  // out of the boarding zone, so nobody is sent to it meanwhile
  GameObject& point = Trigger("Standing", {-6, 0, 6}, {1.2f, 2, 1.2f});
  point.AddComponent<StandPointScript>();
  GameObject& p = *stop->Girls[2];
  NavMeshAgent& agent = *p.GetComponent<NavMeshAgent>();
  agent.SetEnabled(true);
  p.GetComponent<AgentScript>()->SetEnabled(true);
  p.GetComponent<Animator>()->SetBool("Walking", true);
  Steps(1);
  ASSERT_TRUE(agent.SetDestination({-6, 0, 6}));

  // Something else walks in first: a body that is not a passenger is not stopped.
  GameObject& other = Box("cart", {-6, 1, 3}, {0.6f, 1.6f, 0.6f});
  Body(other, 40, true);
  // The cart has the same "Walking" parameter as a passenger, so a standing point that stopped any
  // body would clear it and be noticed.
  other.AddComponent<Animator>().SetController(PassengerAnimation());
  other.GetComponent<Animator>()->SetBool("Walking", true);
  other.GetTransform().SetPosition({-6, 1, 6});
  Steps(2);
  EXPECT_TRUE(other.GetComponent<Animator>()->GetBool("Walking"));

  // The walk from (4.5, 1.5) to (-6, 6) is about 11.4 m, and 600 steps give it 12 s.
  for (int i = 0; i < 600 && agent.IsEnabled(); ++i) Steps(1);
  EXPECT_FALSE(agent.IsEnabled()) << "the passenger reached the standing point";
  EXPECT_FALSE(p.GetComponent<Animator>()->GetBool("Walking"));
  EXPECT_FALSE(p.GetComponent<AgentScript>()->IsEnabled());
  const Vector3 stoppedAt = p.GetTransform().Position();
  Steps(60);
  EXPECT_LT(Vector3::Distance(p.GetTransform().Position(), stoppedAt), 0.01f) << "it no longer walks";
}

TEST_F(BusStop, TheDoorButtonShowsWhileAnyBodyIsInsideItsTrigger) {
  struct Case {
    const char* tag;
  };
  const Case cases[] = {{"PlayerCollider"}, {"Girl"}, {"Untagged"}};
  GameObject& button = GameObject::Create("DoorButton");
  button.SetActive(false);
  GameObject& door = Trigger("Door", {0, 1, 0}, {2, 3, 3});
  door.AddComponent<ShowDoorButtonTrigger>().DoorButton = button;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    GameObject& body = Box("visitor", {10, 1, 0}, {1, 1, 1});
    body.SetTag(c.tag);
    Body(body, 50, true);
    // One step outside the trigger first makes the move to the origin a real entry.
    Steps(1);
    body.GetTransform().SetPosition({0, 1, 0});
    Steps(2);
    EXPECT_TRUE(button.ActiveSelf());
    body.GetTransform().SetPosition({10, 1, 0});
    Steps(2);
    EXPECT_FALSE(button.ActiveSelf());
    // The visitor is gone before the next case, so it cannot affect the next tag's result.
    Object::Destroy(body);
    Steps(1);
  }
}

TEST_F(BusStop, TheMissionsStopListRegistersItself) {
  GameObject& mission = GameObject::Create("Mission");
  BusStopsParent& parent = mission.AddComponent<BusStopsParent>();
  BusStopScript& a = MakeStop<StartPoint>(mission, {0, 0, 0});
  parent.AllBusStops.push_back(a.GetGameObject());
  Steps(1);
  EXPECT_EQ(BusStopsParent::instance.Get(), &parent);
  // The list must drop out of the static instance when its mission is destroyed, or later missions
  // would see a stale one.
  Object::Destroy(mission);
  Steps(1);
  EXPECT_EQ(BusStopsParent::instance.Get(), nullptr) << "gone with its mission";
}

}  // namespace
