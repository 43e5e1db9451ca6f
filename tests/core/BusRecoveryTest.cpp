// Getting the bus out of trouble in the real "Gameplay" scene: R (or the pause menu's RESET BUS)
// puts it at rest on the nearest lane facing the way to the stop, for nothing; a bus held
// against a wall is offered the reset; the city's barrier holds a bus at full throttle; a bus
// under the streets or past the edge is put back by itself within a second.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MissionScene.h"
#include "content/CityBuilder.h"
#include "content/Scenes.h"
#include "core/GamePlayController.h"
#include "core/GameplayKeys.h"
#include "core/gameplayUImanager.h"
#include "game/ButtonNames.h"
#include "game/MissionStatus.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "mission/BusStopsParent.h"
#include "platform/Button.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/HeldInput.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRecovery.h"

namespace {

class BusRecovery : public MissionScene {
 protected:
  void SetUp() override {
    StartMission(0, 30);
    ASSERT_NE(Bus(), nullptr);
  }
  Transform& BusTransform() { return Bus()->GetTransform(); }
  VehicleRecovery& Recovery() { return *Bus()->GetComponent<VehicleRecovery>(); }
  // Puts the bus somewhere by hand, as a crash or a bad bounce might leave it.
  void Place(Vector3 at, float yawDegrees, Vector3 velocity = {}) {
    BusTransform().SetPosition(at);
    BusTransform().SetRotation(Quaternion::Euler(0, yawDegrees, 0));
    Rigidbody* body = Bus()->GetComponent<Rigidbody>();
    body->SetVelocity(velocity);
    body->SetAngularVelocity({});
  }
  void Tap(KeyCode key) {
    InputFeed::Key(key, true);
    Frames(1);
    InputFeed::Key(key, false);
    Frames(1);
  }
  // Distance across from the bus to the middle of the nearest lane, and that lane's direction.
  static std::pair<float, Vector3> NearestLaneLine(Vector3 p) {
    float best = std::numeric_limits<float>::infinity();
    Vector3 dir;
    for (const RouteLeg& lane : CityBuilder::City().Lanes(0)) {
      const Vector3 ab{lane.to.x - lane.from.x, 0, lane.to.z - lane.from.z};
      const Vector3 ap{p.x - lane.from.x, 0, p.z - lane.from.z};
      const float t = std::clamp(Vector3::Dot(ap, ab) / Vector3::Dot(ab, ab), 0.0f, 1.0f);
      const float d = (ap - ab * t).Magnitude();
      if (d < best) {
        best = d;
        dir = ab.Normalized();
      }
    }
    return {best, dir};
  }
  // The bus stands at rest on its wheels in the middle of a lane, facing along it toward the
  // mission's target.
  void ExpectOnALaneTowardTheTarget(const char* what) {
    Frames(120);  // it drops onto its wheels and settles
    const Vector3 p = BusTransform().Position();
    const auto [across, dir] = NearestLaneLine(p);
    EXPECT_LT(across, 0.4f) << what;
    const Vector3 forward = BusTransform().Forward();
    EXPECT_GT(Vector3::Dot(forward, dir), 0.98f) << what << ": along its lane, the way the lane runs";
    const Vector3 toTarget = MissionStatus::Current().target - p;
    EXPECT_GT(Vector3::Dot(dir, Vector3{toTarget.x, 0, toTarget.z}), 0.0f) << what << ": toward the stop";
    EXPECT_LT(Bus()->GetComponent<Rigidbody>()->Velocity().Magnitude(), 0.3f) << what;
    EXPECT_TRUE(Bus()->Grounded()) << what;
    EXPECT_GT(p.y, -0.2f) << what;
    EXPECT_LT(p.y, 1.0f) << what;
  }
};

TEST_F(BusRecovery, RThePadsBackButtonAndThePauseMenuPutTheBusAtRestOnTheNearestLaneFacingTheStopForNothing) {
  HoldInput(*Bus(), VehicleInput{});  // the test takes the wheel
  const int earning = PreferenceStore::GetInt(PrefKeys::Earning, 0);
  struct Case {
    const char* what;
    Vector3 at;
    Vector3 euler;
    Vector3 velocity;
    enum { RKey, PadBack, PauseMenu } how;
    Vector3 facing;  // the way the bus must face after, when only one lane will do
  };
  // The street from node (1, 1) to (2, 1) runs along x at z = 77; its sidewalks are 6.5 to
  // 10.5 m either side, and a building of block (1, 1) stands at about (97, 97). Mission 0's
  // stop is on the street north from node (0, 1), at z = 115.5.
  const Case cases[] = {
      {"askew on the sidewalk", {115, 0.5f, 85}, {0, 45, 0}, {}, Case::RKey, {}},
      {"sliding sideways", {115, 0.6f, 74}, {0, 90, 0}, {0, 0, 12}, Case::PadBack, {}},
      {"on its roof", {120, 1.8f, 79}, {0, 0, 180}, {}, Case::RKey, {}},
      {"inside a building", {97, 2, 97}, {0, 10, 0}, {}, Case::PauseMenu, {}},
      // As near to the cross street's lane as to its own street's: back along its own street.
      {"past the stop, at the next crossing", {3.2f, 0.5f, 150.9f}, {0, 0, 0}, {}, Case::RKey, {0, 0, -1}},
  };
  int resets = Recovery().Resets();
  for (const Case& c : cases) {
    BusTransform().SetPosition(c.at);
    BusTransform().SetRotation(Quaternion::Euler(c.euler));
    Bus()->GetComponent<Rigidbody>()->SetVelocity(c.velocity);
    Frames(1);
    if (c.how == Case::PauseMenu) {
      Tap(KeyCode::Escape);
      ASSERT_EQ(Time::TimeScale(), 0.0f);
      ASSERT_TRUE(Button::PressNamed(ButtonNames::PauseResetBus)) << c.what;
      EXPECT_EQ(Time::TimeScale(), 1.0f) << c.what << ": the pause menu closes";
      EXPECT_FALSE(gameplayUImanager::instance->PausePanel->ActiveSelf()) << c.what;
    } else if (c.how == Case::PadBack) {
      InputFeed::PadConnected(true);
      InputFeed::PadButton(GamepadButton::Back, true);
      Frames(1);
      InputFeed::PadButton(GamepadButton::Back, false);
      Frames(1);
    } else {
      Tap(KeyCode::R);
    }
    EXPECT_EQ(Recovery().Resets(), ++resets) << c.what;
    EXPECT_LT(Vector3::Distance(BusTransform().Position(), c.at), 40.0f) << c.what << ": the nearest lane";
    if (c.facing.SqrMagnitude() > 0) {
      EXPECT_GT(Vector3::Dot(BusTransform().Forward(), c.facing), 0.98f) << c.what;
    }
    ExpectOnALaneTowardTheTarget(c.what);
  }
  EXPECT_EQ(MissionStatus::Current().kills, 0) << "a reset is no kill";
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Earning, 0), earning) << "and costs nothing";
  EXPECT_EQ(MissionStatus::Current().phase, MissionStatus::Phase::Driving);
}

TEST_F(BusRecovery, TheBarrierHoldsABusAtFullThrottleWhichIsThenOfferedTheReset) {
  HoldInput(*Bus(), VehicleInput{});  // the test takes the wheel
  const std::vector<GameplayKeys*> keys = Object::FindObjectsOfType<GameplayKeys>();
  ASSERT_EQ(keys.size(), 1u);
  GameObject* hint = keys[0]->ResetHint.Get();
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->ActiveSelf()) << "hidden while the bus drives";
  // On the city's western street, facing the edge of the city.
  Place({0, 0.4f, 150}, -90);
  Frames(10);
  VehicleInput floor;
  floor.throttle = 1;
  HoldInput(*Bus(), floor);
  const Rect2 city = CityBuilder::City().Bounds();
  float westmost = 0;
  int frame = 0, restedAt = -1, stuckAt = -1;
  for (; frame < 60 * 14 && stuckAt < 0; ++frame) {
    Frames(1);
    westmost = std::min(westmost, BusTransform().Position().x);
    if (restedAt < 0 && frame > 30 && Bus()->SpeedKmh() < 0.3f) restedAt = frame;
    if (Recovery().Stuck()) stuckAt = frame;
    if (stuckAt < 0) {
      ASSERT_FALSE(hint->ActiveSelf()) << "not before the bus is stuck, frame " << frame;
    }
  }
  EXPECT_GT(westmost, city.minX) << "the bus's middle never reaches the edge of the city";
  EXPECT_LT(westmost, -4.0f) << "it drove up to the barrier";
  EXPECT_EQ(Recovery().Resets(), 0) << "held, not put back";
  ASSERT_GE(restedAt, 0) << "the barrier stopped the bus";
  ASSERT_GE(stuckAt, 0) << "stuck, with the throttle held and the bus going nowhere";
  // The eight seconds count from the bus's last two metres, which it covered just before it
  // came to rest.
  const float held = static_cast<float>(stuckAt - restedAt) / 60.0f;
  EXPECT_GT(held, 6.5f);
  EXPECT_LT(held, 8.05f);
  Frames(1);
  EXPECT_TRUE(hint->ActiveSelf()) << "Press R to reset";
  HoldInput(*Bus(), VehicleInput{});
  Tap(KeyCode::R);
  EXPECT_EQ(Recovery().Resets(), 1);
  EXPECT_FALSE(hint->ActiveSelf()) << "gone once the bus is back on the lane";
  ExpectOnALaneTowardTheTarget("after the barrier");
}

TEST_F(BusRecovery, ABusUnderTheStreetsOrPastTheEdgeIsPutBackWithinASecondWithOneLine) {
  const Rect2 city = CityBuilder::City().Bounds();
  struct Case {
    const char* what;
    Vector3 at;
    const char* line;
  };
  const Case cases[] = {
      {"fallen through the ground", {115, -25, 77}, "dropped under the streets"},
      {"past the barrier", {city.minX - 20, 0.5f, 150}, "left the streets"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    const int before = Recovery().Resets();
    Place(c.at, 0);
    int frames = 0;
    while (Recovery().Resets() == before && frames < 60) {
      Frames(1);
      ++frames;
    }
    EXPECT_LT(frames, 60) << c.what << ": back within a second";
    ExpectOnALaneTowardTheTarget(c.what);
    EXPECT_EQ(Recovery().Resets(), before + 1) << c.what << ": once";
    int lines = 0;
    for (const LogRecord& r : log.Records()) lines += r.text.find(c.line) != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1) << c.what;
  }
}

}  // namespace
