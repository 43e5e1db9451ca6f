#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "BusFixture.h"
#include "platform/Debug.h"
#include "platform/vehicle/HeldInput.h"
#include "platform/vehicle/VehicleDriver.h"

namespace {

constexpr float kPi = 3.14159265f;

// Heading on the ground plane, degrees: 0 along +z, growing as the nose swings towards +x
// (to the driver's right).
float HeadingDegrees(const Transform& t) {
  // The sideways part goes first in atan2, so forward (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
  // The result jumps between 180 and -180 when the nose points along -z, so callers that subtract
  // headings must unwrap the difference.
  const Vector3 f = t.Forward();
  return std::atan2(f.x, f.z) * 180.0f / kPi;
}

// The cosine of the lean from vertical: 1 is upright, 0.99 is about 8 degrees and 0.95 about 18.
float Up(const Transform& t) { return t.Up().y; }

// Each driving case runs on every bus of buses.json.
class EveryBus : public BusTest, public ::testing::WithParamInterface<int> {
 protected:
  BusData Bus() const {
    const std::vector<BusData> buses = LoadBuses();
    // at() throws for an index beyond the catalogue instead of reading past its end.
    return buses.at(static_cast<size_t>(GetParam()));
  }
  // Full throttle from rest to `kmh`; fails the test when it takes longer than `maxSeconds`.
  void ReachKmh(VehicleController& v, float kmh, float maxSeconds = 30) {
    VehicleInput gas;
    gas.throttle = 1;
    const float t = DriveUntil(v, gas, kmh, maxSeconds);
    // DriveUntil also returns when time runs out, so the speed is tested and not the time. The
    // function returns void because a fatal assertion needs that. The throttle is still fully down
    // on return.
    ASSERT_GE(v.SpeedKmh(), kmh) << "still short of " << kmh << " km/h after " << t << " s";
  }
};

std::string BusName(const ::testing::TestParamInfo<int>& info) {
  std::string name = LoadBuses().at(static_cast<size_t>(info.param)).name;
  // Test names may hold only letters, digits and underscores, so the rest is dropped: "City Bus-2"
  // would become "CityBus2". Names must still differ from one another after this.
  std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
  return name;
}

TEST(BusData, TheGameHasFourBusesOfAboutTwelveTonnes) {
  const std::vector<BusData> buses = LoadBuses();
  // The suites are instantiated with the indices 0 to 3, so this count and those ranges must
  // change together: a fifth bus would go undriven, and a missing one would make at() throw.
  ASSERT_EQ(buses.size(), 4u) << "buses.json is read through ContentData";
  for (const BusData& b : buses) {
    EXPECT_GE(b.tuning.massKg, 11000) << b.name;
    EXPECT_LE(b.tuning.massKg, 14000) << b.name;
  }
}

TEST_P(EveryBus, FullThrottleReaches50KmhIn8To20SecondsAndTopsOutAt70To90) {
  const BusData bus = Bus();
  Ground();
  VehicleController& v = MakeBus(bus);
  // Half a second to settle on the wheels before the clock starts.
  Steps(25);
  VehicleInput gas;
  gas.throttle = 1;
  const float to50 = DriveUntil(v, gas, 50, 30);
  EXPECT_GE(to50, 8.0f);
  EXPECT_LE(to50, 20.0f);
  EXPECT_GE(v.Gear(), 2) << "it changes up on the way";
  // The full throttle given through DriveUntil is still in force, so the bus keeps pulling for
  // these 90 s.
  StepSeconds(90);  // long enough to settle at the governor
  const float top = v.SpeedKmh();
  EXPECT_GE(top, 70.0f);
  EXPECT_LE(top, 90.0f);
  EXPECT_LE(top, bus.tuning.topSpeedKmh) << "the governor holds it under the bus's own top speed";
  EXPECT_EQ(v.Gear(), 5);
  EXPECT_GT(v.EngineSpeed(), 0.5f);
  EXPECT_LE(v.EngineSpeed(), 1.0f);
  RecordProperty("seconds_to_50_kmh", std::to_string(to50));
  RecordProperty("top_kmh", std::to_string(top));
}

TEST_P(EveryBus, FullBrakeFrom50KmhStopsWithin40Metres) {
  Ground();
  VehicleController& v = MakeBus(Bus());
  ReachKmh(v, 50);
  const Vector3 start = Pos(v);
  VehicleInput stop;
  stop.brake = 1;
  HoldInput(v, stop);
  int steps = 0;
  while (v.ForwardSpeed() > 0.05f && steps < 1000) {
    Steps(1);
    ++steps;
  }
  const float metres = Vector3::Distance(start, Pos(v));
  EXPECT_LT(metres, 40.0f);
  EXPECT_GT(metres, 15.0f) << "a bus does not stop like a bicycle";
  StepSeconds(2);
  EXPECT_LT(Vector3::Distance(start, Pos(v)) - metres, 0.05f) << "stopped means stopped, not reversing";
  RecordProperty("braking_metres", std::to_string(metres));
}

// A bus in gear holds back when the throttle is let go, as a real one does with its retarder:
// every stop and every finish would be overshot otherwise.
TEST_P(EveryBus, LettingGoAt50KmhOnTheFlatBringsItUnder20KmhIn6To10Seconds) {
  Ground();
  VehicleController& v = MakeBus(Bus());
  ReachKmh(v, 50);
  HoldInput(v, VehicleInput{});
  float seconds = 0;
  while (v.SpeedKmh() >= 20.0f && seconds < 30) {
    Steps(1);
    seconds += 0.02f;
  }
  EXPECT_GE(seconds, 6.0f) << "it coasts, it does not brake";
  EXPECT_LE(seconds, 10.0f);
  EXPECT_GT(v.ForwardSpeed(), 0.0f);
  RecordProperty("coast_50_to_20_kmh_seconds", std::to_string(seconds));
}

// A city bus turns round a street corner at town speed: full lock at 20 km/h swings it
// through 90 degrees within 3 s, on a circle of about 22-24 m, without sliding.
TEST_P(EveryBus, FullLockAt20KmhTurnsItThrough90DegreesWithin3Seconds) {
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side > 0 ? "right" : "left");
    Ground();
    VehicleController& v = MakeBus(Bus(), {side * 200.0f, 0, 0});
    ReachKmh(v, 20);
    // Hold 20 km/h while the wheel goes to full lock.
    float seconds = 0;
    const float start = HeadingDegrees(v.GetTransform());
    float turned = 0;
    while (std::fabs(turned) < 90.0f && seconds < 8) {
      VehicleInput in;
      in.steer = side;
      in.throttle = v.SpeedKmh() < 20.0f ? 0.6f : 0.0f;
      in.brake = v.SpeedKmh() > 21.0f ? 0.3f : 0.0f;
      HoldInput(v, in);
      Steps(1);
      seconds += 0.02f;
      float d = HeadingDegrees(v.GetTransform()) - start;
      while (d > 180) d -= 360;
      while (d < -180) d += 360;
      turned = d;
    }
    EXPECT_LE(seconds, 3.0f) << "turned " << turned << " degrees";
    EXPECT_GT(turned * side, 0.0f) << "the way it was steered";
    EXPECT_GT(Up(v.GetTransform()), 0.95f) << "on its wheels";
    RecordProperty(side > 0 ? "quarter_turn_right_seconds" : "quarter_turn_left_seconds", std::to_string(seconds));
    Object::Destroy(v.GetGameObject());
    Steps(1);
  }
}

// Three buses side by side, each held a different way, for 10 s after they have settled.
TEST_P(EveryBus, AtRestHeldItMovesLessThanACentimetreIn10Seconds) {
  Ground();
  struct Hold {
    const char* how;
    VehicleInput input;
  };
  VehicleInput pedal, handbrake, nothing;
  pedal.brake = 1;
  handbrake.handbrake = true;
  const Hold holds[] = {{"brake pedal", pedal}, {"handbrake", handbrake}, {"no pedal", nothing}};
  std::vector<VehicleController*> buses;
  for (size_t i = 0; i < std::size(holds); ++i) {
    VehicleController& v = MakeBus(Bus(), {static_cast<float>(i) * 10.0f, 0, 0}, 30.0f * static_cast<float>(i));
    HoldInput(v, holds[i].input);
    buses.push_back(&v);
  }
  StepSeconds(1);
  std::vector<Vector3> start;
  std::vector<float> bounce(buses.size(), 0);
  for (VehicleController* v : buses) start.push_back(Pos(*v));
  for (int step = 0; step < 500; ++step) {
    Steps(1);
    for (size_t i = 0; i < buses.size(); ++i) {
      bounce[i] = std::max(bounce[i], std::fabs(Pos(*buses[i]).y - start[i].y));
    }
  }
  for (size_t i = 0; i < buses.size(); ++i) {
    const float drift = Vector3::Distance(start[i], Pos(*buses[i]));
    EXPECT_LT(drift, 0.01f) << holds[i].how;
    EXPECT_LT(bounce[i], 0.005f) << holds[i].how << ": no bouncing or jitter";
    EXPECT_LT(buses[i]->SpeedKmh(), 0.05f) << holds[i].how;
    EXPECT_TRUE(buses[i]->Grounded());
    if (i == 0) RecordProperty("rest_drift_cm", std::to_string(drift * 100));
  }
}

TEST_P(EveryBus, FrozenForFiveSecondsAndReleasedItNeitherSinksNorFlies) {
  Ground();
  VehicleController& moving = MakeBus(Bus());
  VehicleController& standing = MakeBus(Bus(), {10, 0, 0});
  ReachKmh(moving, 12);
  for (VehicleController* v : {&moving, &standing}) {
    const float y0 = Pos(*v).y;
    const Vector3 frozenAt = Pos(*v);
    Body(*v).SetKinematic(true);
    StepSeconds(5);
    EXPECT_LT(Vector3::Distance(Pos(*v), frozenAt), 0.001f) << "frozen means frozen";
    Body(*v).SetKinematic(false);
    HoldInput(*v, VehicleInput{});
    float worstDy = 0, worstRise = 0;
    float lastY = Pos(*v).y;
    for (int step = 0; step < 150; ++step) {
      Steps(1);
      const float y = Pos(*v).y;
      worstDy = std::max(worstDy, std::fabs(y - y0));
      worstRise = std::max(worstRise, (y - lastY) / 0.02f);
      lastY = y;
    }
    EXPECT_LT(worstDy, 0.05f) << v->GetGameObject().Name();
    EXPECT_LT(worstRise, 0.5f) << "m/s upward";
    EXPECT_LT(Body(*v).Velocity().Magnitude(), 0.05f) << "released, it starts from rest";
    EXPECT_TRUE(v->Grounded());
  }
}

// A full-lock turn at 50 km/h each way: the bus stays on its wheels and turns the way it
// was steered.
struct Turn {
  const char* name;
  float steer;
  float headingSign;  // +1: the heading grows (turning right)
};

// Pairs each bus index with each direction, eight cases in all.
class FullLock : public BusTest, public ::testing::WithParamInterface<std::tuple<int, Turn>> {};

TEST_P(FullLock, At50KmhItStaysOnItsWheelsAndTurnsTheWaySteered) {
  const auto& [index, turn] = GetParam();
  Ground();
  VehicleController& v = MakeBus(LoadBuses().at(static_cast<size_t>(index)));
  VehicleInput gas;
  gas.throttle = 1;
  DriveUntil(v, gas, 50, 30);
  ASSERT_GE(v.SpeedKmh(), 50);
  const float heading0 = HeadingDegrees(v.GetTransform());
  float lowestUp = 1, turned = 0, lastHeading = heading0;
  int airborne = 0;
  for (int step = 0; step < 400; ++step) {  // 8 s, about one full circle
    VehicleInput in;
    in.steer = turn.steer;
    in.throttle = std::clamp((50 - v.SpeedKmh()) / 5, 0.0f, 1.0f);  // holds about 50 km/h
    HoldInput(v, in);
    Steps(1);
    lowestUp = std::min(lowestUp, Up(v.GetTransform()));
    const float h = HeadingDegrees(v.GetTransform());
    float d = h - lastHeading;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    turned += d;
    lastHeading = h;
    if (!v.Grounded()) ++airborne;
  }
  EXPECT_GT(lowestUp, std::cos(8 * kPi / 180)) << "leans less than 8 degrees";
  EXPECT_EQ(airborne, 0);
  EXPECT_GT(turned * turn.headingSign, 90.0f) << "degrees turned";
  EXPECT_GT(v.SteerAngleDegrees() * turn.steer, 0) << "the wheels show the turn";
  EXPECT_GT(v.SpeedKmh(), 35.0f) << "it drives round, not spinning to a stop";
}

INSTANTIATE_TEST_SUITE_P(Buses, FullLock,
                         ::testing::Combine(::testing::Range(0, 4),
                                            ::testing::Values(Turn{"Right", 1, 1}, Turn{"Left", -1, -1})),
                         [](const auto& info) {
                           // BusName takes the info of a plain int parameter, so one is built from
                           // the bus index; the direction is then added to keep the two cases of a
                           // bus apart.
                           return BusName({std::get<0>(info.param), info.index}) + std::get<1>(info.param).name;
                         });

TEST_P(EveryBus, ThePedalBrakesThenReversesAndReverseIsSlow) {
  Ground();
  VehicleController& v = MakeBus(Bus());
  ReachKmh(v, 20);
  VehicleInput back;
  back.throttle = -1;
  HoldInput(v, back);
  Steps(5);
  EXPECT_GT(v.Gear(), 0) << "rolling forward, the pedal brakes";
  EXPECT_GT(v.ForwardSpeed(), 0);
  int steps = 0;
  while (v.ForwardSpeed() > 0 && steps < 500) {
    Steps(1);
    ++steps;
  }
  const Vector3 stoppedAt = Pos(v);
  const Vector3 forward = v.GetTransform().Forward();
  StepSeconds(8);
  EXPECT_EQ(v.Gear(), -1);
  EXPECT_LT(v.ForwardSpeed(), -2.0f) << "backing up";
  EXPECT_LE(v.SpeedKmh(), 15.5f) << "reverse is slow";
  EXPECT_LT(Vector3::Dot(Pos(v) - stoppedAt, forward), -10.0f) << "it went back along its length";
  EXPECT_GT(Up(v.GetTransform()), 0.99f);
}

INSTANTIATE_TEST_SUITE_P(Buses, EveryBus, ::testing::Range(0, 4), BusName);

using VehicleInputs = BusTest;

// The pedals and wheel as a driver's hands and feet give them: out-of-range and broken
// values are read as the nearest sane ones. One bus per case, side by side.
TEST_F(VehicleInputs, OutOfRangeValuesAreClampedAndNonNumbersReadAsNothing) {
  struct Case {
    const char* name;
    float throttle;
    float steer;
    bool rolls;      // forward after 3 s, else standing
    bool fullRight;  // the wheels at the right lock, else straight
  } cases[] = {
      {"full throttle, for comparison", 1, 0, true, false},
      {"over full throttle is full throttle", 7, 0, true, false},
      {"hard right past the lock is full right", 1, 40, true, true},
      {"NaN throttle is no throttle", std::nanf(""), 0, false, false},
      {"infinite steer is no steer", 1, INFINITY, true, false},
  };
  Ground();
  std::vector<VehicleController*> buses;
  for (size_t i = 0; i < std::size(cases); ++i) {
    VehicleController& v = MakeBus(LoadBuses().front(), {static_cast<float>(i) * 12.0f, 0, 0});
    VehicleInput in;
    in.throttle = cases[i].throttle;
    in.steer = cases[i].steer;
    HoldInput(v, in);
    buses.push_back(&v);
  }
  StepSeconds(3);
  VehicleController& reference = *buses[0];
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    VehicleController& v = *buses[i];
    SCOPED_TRACE(c.name);
    if (c.rolls) {
      EXPECT_GT(v.ForwardSpeed(), 1.0f);
      if (!c.fullRight) {
        EXPECT_NEAR(v.ForwardSpeed(), reference.ForwardSpeed(), 0.01f) << "as fast as full throttle";
      }
    } else {
      EXPECT_LT(std::fabs(v.ForwardSpeed()), 0.01f);
    }
    ASSERT_TRUE(std::isfinite(v.SteerAngleDegrees()));
    if (c.fullRight) {
      EXPECT_NEAR(v.SteerAngleDegrees(), v.SteerLimitDegrees(v.SpeedKmh()), 1.0f);
    } else {
      EXPECT_NEAR(v.SteerAngleDegrees(), 0, 1e-3f);
    }
  }
}

TEST_F(VehicleInputs, ABusWithoutARigidbodySaysSoAndDoesNothing) {
  // The capture starts before the component exists, so the message is caught whether it comes on
  // adding or on a later step.
  LogCapture log;
  GameObject& shell = GameObject::Create("shell");
  VehicleController& v = shell.AddComponent<VehicleController>();
  Steps(3);
  EXPECT_TRUE(log.ContainsError("has no Rigidbody")) << "names what is missing";
  EXPECT_EQ(v.WheelCount(), 0);
  EXPECT_EQ(v.SpeedKmh(), 0);
  EXPECT_FALSE(v.Grounded());
}

TEST_F(VehicleInputs, TheWheelsStandOnTheGroundAtTheCornersOfTheWheelbase) {
  Ground();
  const BusData bus = LoadBuses().front();
  // Placed off the origin and turned 90 degrees, so the wheelbase lies along world x. Mixing up
  // world and local coordinates would then fail the checks below.
  VehicleController& v = MakeBus(bus, {5, 0, -3}, 90);
  StepSeconds(1);
  ASSERT_EQ(v.WheelCount(), 4);
  for (int i = 0; i < 4; ++i) {
    Vector3 p;
    Quaternion q;
    v.WheelPose(i, &p, &q);
    const Vector3 local = v.GetTransform().InverseTransformPoint(p);
    // The pose is the wheel's centre and the ground is at y = 0, so a wheel that just touches has
    // its centre one radius up.
    EXPECT_NEAR(p.y, v.WheelRadius(), 0.02f) << "wheel " << i << " touches the ground";
    // Half the track to either side and half the wheelbase to either end; the absolute values
    // leave the left and right order open.
    EXPECT_NEAR(std::fabs(local.x), bus.tuning.trackM / 2, 0.01f);
    EXPECT_NEAR(std::fabs(local.z), bus.tuning.wheelbaseM / 2, 0.01f);
    // Fixes the index order: 0 and 1 have positive local z and are at the front, 2 and 3 at the
    // rear.
    EXPECT_EQ(local.z > 0, i < 2) << "the first two steer, at the front";
  }
}

}  // namespace

// The one driver seat: the controller asks its seated driver once every fixed step (frozen or
// not), drives with nothing else, and a driver seated in its place is the only one asked from
// then on; with the seat empty the controls rest.
using DriverSeat = BusTest;

namespace {

// Counts the steps it is asked for and gives one input throughout, as a replay of recorded
// steps would be asked.
class CountingDriver final : public VehicleDriver {
 public:
  explicit CountingDriver(float throttle) { give_.throttle = throttle; }
  VehicleInput Drive(const VehicleController&) override {
    ++asked;
    return give_;
  }
  int asked = 0;

 private:
  VehicleInput give_;
};

}  // namespace

TEST_F(DriverSeat, OnlyTheSeatedDriverIsAskedOnceAStepAndItsInputAloneMovesTheBus) {
  Ground();
  VehicleController& v = MakeBus(LoadBuses().front());
  auto forward = std::make_shared<CountingDriver>(1.0f);
  auto backward = std::make_shared<CountingDriver>(-1.0f);
  v.SetDriver(forward);
  Steps(1);
  ASSERT_EQ(forward->asked, 1) << "its first step";
  StepSeconds(3);
  EXPECT_EQ(forward->asked, 151);
  EXPECT_GT(v.ForwardSpeed(), 2.0f);
  Body(v).SetKinematic(true);
  Steps(10);
  EXPECT_EQ(forward->asked, 161) << "asked while the bus is frozen too";
  Body(v).SetKinematic(false);

  v.SetDriver(backward);
  StepSeconds(8);
  EXPECT_EQ(forward->asked, 161) << "the driver replaced is asked no more";
  EXPECT_EQ(backward->asked, 400);
  EXPECT_EQ(v.CurrentInput().throttle, -1.0f);
  EXPECT_LT(v.ForwardSpeed(), -1.0f) << "braked, then reversing";

  v.SetDriver(nullptr);
  Steps(1);
  EXPECT_EQ(v.CurrentInput().throttle, 0.0f) << "an empty seat leaves the controls at rest";
  EXPECT_EQ(backward->asked, 400);
}
