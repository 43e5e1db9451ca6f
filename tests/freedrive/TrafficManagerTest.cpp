/*
 * Drives the traffic manager over small street grids and checks that cars keep to the road, keep
 * apart, take turns at crossings and wait for the bus and for people. Grid builds the network, and
 * Make gives it to a manager together with a car template and, where wanted, the bus as player.
 * The tests then run frames and read the cars' state. Where an obstacle must stand in a car's way,
 * the car is placed first and the obstacle is set relative to its position, heading or lane, so
 * the check holds whichever lane the car was given.
 */
#include "freedrive/TrafficManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Debug.h"
#include "platform/navigation/NavMeshAgent.h"

namespace {

constexpr float kPitch = 60;      // metres between crossings
constexpr float kLaneWidth = 6;
constexpr float kStop = 10;       // stop line before a crossing's centre
// Being less than kStop, this puts a lane's start half a metre inside the crossing's square, so
// road and square overlap. A lane is 60 - 9.5 - 10 = 40.5 m long.
constexpr float kStart = 9.5f;    // a lane starts this far past the centre

// A grid of `columns` x `rows` crossings with a lane each way on every street, right-hand
// traffic, as the free drive's city gives it.
TrafficNetwork Grid(int columns, int rows) {
  TrafficNetwork n;
  n.laneWidth = kLaneWidth;
  // Crossings are numbered row by row: with 3 columns, column 1 of row 2 is 2 * 3 + 1 = 7. The
  // loop below must add them in this same order.
  auto index = [columns](int i, int j) { return j * columns + i; };
  // All crossings are made before any lane, because a lane needs the centre of a neighbour that
  // may come later in the list.
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      TrafficCrossing c;
      c.center = {static_cast<float>(i) * kPitch, 0, static_cast<float>(j) * kPitch};
      c.halfSize = kStop;
      n.crossings.push_back(c);
    }
  }
  const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      for (const auto& s : steps) {
        const int bi = i + s[0], bj = j + s[1];
        // Streets end at the grid's edge. A 2 x 1 grid has just two lanes, one each way, so a car
        // can only come back along the other; a 3 x 3 grid has 24.
        if (bi < 0 || bj < 0 || bi >= columns || bj >= rows) continue;
        const Vector3 a = n.crossings[static_cast<size_t>(index(i, j))].center;
        const Vector3 b = n.crossings[static_cast<size_t>(index(bi, bj))].center;
        const Vector3 h = (b - a).Normalized();
        // Turns the heading a quarter to the right: heading +z gives +x, and heading +x gives -z.
        // The lane from (0, 0, 0) to (60, 0, 0) thus runs along z = -3, from x = 9.5 to x = 50.
        const Vector3 right{h.z, 0, -h.x};
        TrafficLane lane;
        lane.from = index(i, j);
        lane.to = index(bi, bj);
        lane.start = a + h * kStart + right * (kLaneWidth * 0.5f);
        lane.end = b - h * kStop + right * (kLaneWidth * 0.5f);
        // The size before push_back is the index the new lane is about to get, so this line must
        // come first.
        n.crossings[static_cast<size_t>(lane.from)].lanesOut.push_back(static_cast<int>(n.lanes.size()));
        n.lanes.push_back(lane);
      }
    }
  }
  return n;
}

// Projects p onto the segment and clamps to its ends. From (0, 0, 0) to (10, 0, 0), the point (13,
// 0, 4) gives t = 1.3, clamped to 1, and a distance of 5. The ends must differ, as the squared
// length is a divisor.
float DistanceToSegment(Vector3 p, Vector3 a, Vector3 b) {
  const Vector3 ab = b - a;
  const float t = std::clamp(Vector3::Dot(p - a, ab) / ab.SqrMagnitude(), 0.0f, 1.0f);
  return Vector3::Distance(p, a + ab * t);
}

class Traffic : public EngineTest {
 protected:
  // Cars are placed when the host is activated, so the network, the car count and the player must
  // be set before that, and callers can read Cars() straight away. The network is taken by value,
  // which leaves a caller's own copy usable. The manager is also kept in traffic_ for OnRoad.
  TrafficManager& Make(TrafficNetwork network, int cars, GameObject* player = nullptr) {
    GameObject& o = GameObject::Create("traffic");
    o.SetActive(false);
    TrafficManager& t = o.AddComponent<TrafficManager>();
    t.Network = std::move(network);
    t.Settings.cars = cars;
    t.CarTemplates.emplace_back("car", []() -> GameObject& { return GameObject::Create("car"); });
    if (player) t.Player = *player;
    o.SetActive(true);
    traffic_ = &t;
    return t;
  }
  GameObject& Bus(Vector3 at, float yawDegrees) {
    GameObject& bus = GameObject::Create("bus");
    bus.GetTransform().SetPosition(at);
    bus.GetTransform().SetEulerAngles({0, yawDegrees, 0});
    return bus;
  }
  // On a lane (within half a lane of its line) or on a crossing's square.
  bool OnRoad(Vector3 p) const {
    const TrafficNetwork& n = traffic_->Network;
    for (const TrafficCrossing& c : n.crossings) {
      if (std::fabs(p.x - c.center.x) <= c.halfSize && std::fabs(p.z - c.center.z) <= c.halfSize) return true;
    }
    for (const TrafficLane& l : n.lanes) {
      if (DistanceToSegment(p, l.start, l.end) <= n.laneWidth * 0.5f) return true;
    }
    return false;
  }

  TrafficManager* traffic_ = nullptr;
};

}  // namespace

TEST_F(Traffic, CarsStayOnTheRoadKeepApartAndCrossOneAtATimeAfterAFullStop) {
  TrafficManager& t = Make(Grid(3, 3), 16);
  ASSERT_EQ(t.Cars().size(), 16u);
  // The distance between two centres when one car's nose meets the middle of another's side: half
  // a length plus half a width.
  const float apart = t.Settings.carLengthM * 0.5f + t.Settings.carWidthM * 0.5f;
  std::vector<bool> wasCrossing(t.Cars().size(), false);
  std::vector<float> lastStopped(t.Cars().size(), 0);
  int crossings = 0;
  float travelled = 0;
  // Two minutes at 60 frames a second, 7200 frames.
  for (int frame = 0; frame < 60 * 120; ++frame) {
    Frames(1);
    const auto& cars = t.Cars();
    for (size_t i = 0; i < cars.size(); ++i) {
      const TrafficManager::Car& c = cars[i];
      ASSERT_TRUE(OnRoad(c.position)) << "car " << i << " left the road at frame " << frame;
      ASSERT_EQ(c.object->GetTransform().Position(), c.position);
      for (size_t k = i + 1; k < cars.size(); ++k) {
        ASSERT_GT(Vector3::Distance(c.position, cars[k].position), apart)
            << "cars " << i << " and " << k << " touch at frame " << frame;
      }
      // Only the frame in which a car enters a crossing counts. lastStopped still holds the
      // previous frame's value here, because both records are updated after this check.
      if (c.crossing && !wasCrossing[i]) {
        ++crossings;
        // At rest on the line through the last frame as well as this one.
        EXPECT_GE(lastStopped[i] + 1.0f / 60.0f, t.Settings.stopSeconds - 1e-4f)
            << "car " << i << " crossed without stopping";
      }
      wasCrossing[i] = c.crossing;
      lastStopped[i] = c.stoppedSeconds;
      travelled += c.speed / 60.0f;
    }
    // One holder per crossing, and every car on a crossing holds its own.
    int onCrossings = 0;
    for (const TrafficManager::Car& c : cars) onCrossings += c.crossing ? 1 : 0;
    // A negative entry means that nobody holds the crossing. A car crossing without a hold, or a
    // hold kept after its car has left, makes the two counts differ.
    int held = 0;
    for (int h : t.CrossingHolders()) held += h >= 0 ? 1 : 0;
    ASSERT_EQ(onCrossings, held);
  }
  EXPECT_GT(crossings, 40) << "the traffic flows through its crossings";
  // 300 m in 120 s is an average of 2.5 m/s, with all stops included.
  EXPECT_GT(travelled / 16.0f, 300.0f) << "each car covers ground in two minutes";
}

TEST_F(Traffic, ACarStopsBehindTheBusKeepingItsGapAndGoesOnWhenTheBusHasGone) {
  // One street of two crossings, one car halfway along its lane.
  GameObject& bus = Bus({1000, 0, 1000}, 0);  // far away while the car is placed
  TrafficManager& t = Make(Grid(2, 1), 1, &bus);
  ASSERT_EQ(t.Cars().size(), 1u);
  // The bus stands across the lane 15 m ahead of the car.
  const Vector3 from = t.Cars()[0].position;
  const Vector3 heading = t.Cars()[0].heading;
  bus.GetTransform().SetPosition(from + heading * 15);
  // The bus faces the car's right, so its side is towards the car and half its width, not half its
  // length, is what shortens the gap below.
  bus.GetTransform().SetRotation(Quaternion::LookRotation({heading.z, 0, -heading.x}));
  Seconds(8);
  const TrafficManager::Car& car = t.Cars()[0];
  EXPECT_EQ(car.speed, 0.0f);
  EXPECT_FALSE(car.crossing);
  // Starts from the 15 m between the two centres and takes off half the bus's width, the distance
  // driven and half the car's length, leaving the space from bumper to bus.
  const float gap = 15 - t.PlayerHalfWidthM - Vector3::Dot(car.position - from, heading) - t.Settings.carLengthM * 0.5f;
  EXPECT_GE(gap, t.Settings.gapM - 0.05f) << "the gap is kept";
  EXPECT_LT(gap, t.Settings.gapM + 1.0f) << "and it drives up to it";
  // The bus is destroyed, not moved away, so the manager also has to cope with a player that no
  // longer exists.
  Object::Destroy(bus);
  Seconds(3);
  EXPECT_GT(t.Cars()[0].speed, 1.0f) << "the way is clear again";
}

TEST_F(Traffic, DriversStopForPeopleOnTheirWayButNotForThoseOnTheSidewalk) {
  struct Case {
    const char* what;
    bool onCrossing;  // in the middle of the crossing the car drives over next
    float ahead;      // else metres ahead of where the car starts, 20 m short of its stop line
    float side;       // and metres right of the lane's middle; the curb is 3 m right of it
    bool yields;
  };
  // The lane is 6 m wide, so 1.5 m to the side is still within it and 4 m is one metre beyond the
  // curb.
  const Case cases[] = {
      {"in the middle of the lane", false, 12, 0, true},
      {"at the edge of the lane, beside the car's path", false, 12, 1.5f, true},
      {"on the crossing", true, 0, 0, true},
      {"on the sidewalk", false, 12, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& bus = Bus({1000, 0, 1000}, 0);
    TrafficManager& t = Make(Grid(2, 1), 1, &bus);
    ASSERT_EQ(t.Cars().size(), 1u);
    // The reference follows the car as it drives, while from, heading and lane below are copies of
    // how it started.
    const TrafficManager::Car& car = t.Cars()[0];
    const Vector3 from = car.position, heading = car.heading, right{heading.z, 0, -heading.x};
    const int lane = car.lane;
    const TrafficNetwork& n = t.Network;
    const Vector3 crossing =
        (n.lanes[static_cast<size_t>(lane)].end + n.lanes[static_cast<size_t>(car.nextLane)].start) * 0.5f;
    GameObject& person = GameObject::Create("person");
    person.GetTransform().SetPosition(c.onCrossing ? crossing : from + heading * c.ahead + right * c.side);
    person.AddComponent<NavMeshAgent>().SetRadius(0.3f);
    Seconds(10);
    if (c.yields) {
      EXPECT_EQ(car.lane, lane);
      EXPECT_FALSE(car.crossing) << "it waits short of them";
      EXPECT_EQ(car.speed, 0.0f);
      if (!c.onCrossing) {
        // The person's 0.3 m radius is taken off along with half the car's length. The check is
        // skipped for the crossing case, where ahead is only a placeholder.
        const float room = c.ahead - Vector3::Dot(car.position - from, heading) - t.Settings.carLengthM * 0.5f - 0.3f;
        EXPECT_GT(room, 0.5f) << "short of them";
      }
      Object::Destroy(person);
      Seconds(8);
      // By now the car may still be on the crossing or already past it with crossing false again,
      // so a change of lane counts too.
      EXPECT_TRUE(car.crossing || car.lane != lane) << "on its way again once they have gone";
    } else {
      EXPECT_TRUE(car.crossing || car.lane != lane) << "it drives on past them";
      Object::Destroy(person);
    }
    Object::Destroy(t.GetGameObject());
    Object::Destroy(bus);
    Frames(1);
  }
}

TEST_F(Traffic, NoCarCrossesWhileTheBusStandsOnTheCrossing) {
  TrafficNetwork line = Grid(2, 1);
  GameObject& bus = Bus({1000, 0, 1000}, 90);
  TrafficManager& t = Make(line, 1, &bus);
  ASSERT_EQ(t.Cars().size(), 1u);
  const int target = line.lanes[static_cast<size_t>(t.Cars()[0].lane)].to;
  // The centre of the bus is 12 m along z from the crossing's, 2 m outside its 10 m square, so
  // looking only for a bus centre inside the square would not make the car wait.
  bus.GetTransform().SetPosition(line.crossings[static_cast<size_t>(target)].center + Vector3(3, 0, 12));
  Seconds(15);
  const TrafficManager::Car& car = t.Cars()[0];
  EXPECT_FALSE(car.crossing);
  EXPECT_EQ(car.speed, 0.0f) << "it waits";
  // along is measured from the lane's start, so this is the distance left to the stop line.
  const float toLine = line.lanes[static_cast<size_t>(car.lane)].Length() - car.along;
  EXPECT_GE(toLine, t.BusTurnRoomM - 0.1f) << "back from its stop line, leaving the bus the corner";
  EXPECT_LT(toLine, t.BusTurnRoomM + 1.0f);
  bus.GetTransform().SetPosition({1000, 0, 1000});
  Seconds(5);
  EXPECT_TRUE(car.crossing || car.lane != 0);
}

TEST_F(Traffic, CarsStartClearOfTheBusAndABadNetworkMakesNone) {
  GameObject& bus = Bus({60, 0, 30}, 0);
  TrafficManager& t = Make(Grid(3, 3), 24, &bus);
  // The full 24 is not required, since no car may start within ClearRadiusM of the bus, which
  // stands halfway along a street.
  EXPECT_FALSE(t.Cars().empty());
  for (const TrafficManager::Car& c : t.Cars()) {
    EXPECT_GE(Vector3::Distance(c.position, {60, 0, 30}), t.ClearRadiusM);
  }

  struct Case {
    const char* what;
    void (*spoil)(TrafficNetwork&);
    const char* error;
  };
  // Each case breaks one thing in a sound 2 x 2 grid of 4 crossings and 8 lanes, so crossing 40
  // cannot exist.
  const Case cases[] = {
      {"a lane to nowhere", [](TrafficNetwork& n) { n.lanes[2].to = 40; }, "lane 2 joins a crossing that does not exist"},
      {"a dead end", [](TrafficNetwork& n) { n.crossings[1].lanesOut.clear(); }, "crossing 1 has no lane out"},
      {"no lanes", [](TrafficNetwork& n) { n.lanes.clear(); }, "no crossings or no lanes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrafficNetwork n = Grid(2, 2);
    c.spoil(n);
    // The capture must be in place before Make, because the network is checked during activation.
    LogCapture log;
    TrafficManager& bad = Make(std::move(n), 5);
    EXPECT_TRUE(bad.Cars().empty());
    EXPECT_TRUE(log.ContainsError(c.error));
    // A manager left without cars must also get through its updates.
    Frames(2);
  }
}
