// What the player sees of a mission in the real "Gameplay" scene: the beacon over the place to
// drive to, the minimap's way there, the driving figures, the briefing's mission number and the
// completion panel's sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "MissionScene.h"
#include "content/CityBuilder.h"
#include "content/Scenes.h"
#include "core/DrivingHud.h"
#include "core/LevelHandler.h"
#include "core/gameplayUImanager.h"
#include "game/MissionStatus.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "mission/BusStopScript.h"
#include "mission/BusStopsParent.h"
#include "mission/Minimap.h"
#include "mission/TargetBeacon.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/SceneManager.h"
#include "platform/Sketch.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/Widget.h"
#include "platform/compass/Compass.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace {

// Compares what the mission screen shows with the state behind it. A test starts a mission, sets
// the bus down somewhere or presses a key, runs frames so that the game can react, and then holds
// the beacon, minimap and texts against MissionStatus and the scene's own objects. The fixture
// works out the next zone from the mission's behaviours, which gives the beacon a second source to
// be judged by. Distances are taken in the ground plane, so the height of a marker does not count
// in them.
float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Hud() and Beacon() dereference whatever the scene holds, so they are for use after Start, while
// the mission's scene is loaded.
class GameplayHud : public MissionScene {
 protected:
  void Start(int index) {
    StartMission(index, 2);
    ASSERT_NE(Bus(), nullptr);
  }
  // Back to the main menu, the mission's scene gone.
  void Leave() {
    SceneManager::LoadScene(SceneNames::MainMenu);
    // The change of scene takes frames. Waiting for the old stops to go as well as for the new
    // name keeps a following Start from meeting the last mission's BusStopsParent. The cap is 600
    // frames.
    for (int i = 0; i < 600 && (SceneManager::ActiveSceneName() != SceneNames::MainMenu || BusStopsParent::instance); ++i) {
      Frames(1);
    }
    ASSERT_EQ(BusStopsParent::instance.Get(), nullptr);
  }
  // A reference to the current status, read afresh at each call: a value to compare across frames
  // has to be copied out first.
  const MissionStatus& Status() { return MissionStatus::Current(); }
  // A missing object or text gives a placeholder with its name, so the comparison fails with a
  // readable message instead of a null pointer.
  static std::string TextOf(const char* name) {
    const GameObject* o = GameObject::Find(name);
    const Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text " + std::string(name) + ">";
  }
  static DrivingHud& Hud() { return *Object::FindObjectOfType<DrivingHud>(); }
  static TargetBeacon& Beacon() { return *Object::FindObjectOfType<TargetBeacon>(); }
  // Sets the bus down at rest in the middle of a zone, facing along its street.
  void PutBusIn(const GameObject& zone) {
    Transform& t = Bus()->GetTransform();
    t.SetPosition(zone.GetTransform().Position() + Vector3{0, 0.2f, 0});
    t.SetRotation(zone.GetTransform().Rotation());
    Rigidbody* body = Bus()->GetComponent<Rigidbody>();
    // Clears the motion the bus had before the move, which could otherwise carry it out of the
    // zone again.
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
  // Frames until `done` holds, at most `seconds` of game time; whether it came to hold.
  template <class F>
  bool Until(F done, double seconds) {
    // `done` is tested before each frame and once more after the last, so a condition that already
    // holds costs no frame and one met on the final frame still counts. It is called many times
    // and should change nothing.
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frames(1);
    return done();
  }
  // The zone the mission sends the bus to next, as its behaviours hold it.
  const GameObject* NextZone() {
    const BusStopsParent& stops = *BusStopsParent::instance.Get();
    // `stop` works as an index into the stops until it reaches their number. With two stops, 0 and
    // 1 pick a parking point and 2 means the finish.
    if (Status().stop < Status().stops) {
      return stops.AllBusStops[static_cast<size_t>(Status().stop)]->GetComponent<BusStopScript>()->ParkingPoint.Get();
    }
    return LevelHandler::instance->FinishPoint.Get();
  }
  void ExpectBeaconOver(const GameObject& zone, const char* what) {
    // The ASSERTs return from this helper at once, so Look is not dereferenced when it is null.
    ASSERT_TRUE(Beacon().Showing()) << what;
    ASSERT_NE(Beacon().Look.Get(), nullptr);
    EXPECT_TRUE(Beacon().Look->ActiveInHierarchy()) << what;
    const Vector3 centre = zone.GetTransform().Position();
    // Height is left out here; only the chevron's is checked, below.
    EXPECT_LT(Flat(Beacon().GetTransform().Position(), centre), 0.05f) << what << ": over the zone's centre";
    const Vector3 chevron = Beacon().Chevron->GetTransform().Position();
    EXPECT_LT(Flat(chevron, centre), 0.05f) << what << ": the chevron too";
    EXPECT_GT(chevron.y - centre.y, 5.0f) << what << ": high over the bus";
    const Compass* compass = Object::FindObjectOfType<Compass>();
    EXPECT_EQ(compass->target.Get(), &Beacon().GetGameObject()) << what << ": the compass points at it";
  }
};

}  // namespace

TEST_F(GameplayHud, TheBeaconStandsOverEachZoneInTurnGoesWhileItIsServedAndThePanelSumsTheRun) {
  Start(6);  // a boarding stop, a parking stop, then the finish
  ASSERT_EQ(Status().stops, 2);
  const double began = Time::GameTime();
  double paused = 0;
  for (int stop = 0; stop < Status().stops; ++stop) {
    const GameObject* zone = NextZone();
    ASSERT_NE(zone, nullptr);
    ExpectBeaconOver(*zone, stop == 0 ? "the boarding stop" : "the parking stop");
    PutBusIn(*zone);
    ASSERT_TRUE(Until([&] { return Status().called; }, 10)) << "stop " << stop << ": the zone fills";
    // One more frame, so that the beacon and the banner have updated since the status changed.
    Frames(1);
    if (stop == 0) {
      EXPECT_EQ(Status().phase, MissionStatus::Phase::Boarding) << "held at the boarding stop";
    }
    EXPECT_FALSE(Beacon().Showing()) << "served: the stop's beacon is gone";
    // Showing() is the beacon's own word; this checks the object that would be seen.
    EXPECT_FALSE(Beacon().Look->ActiveInHierarchy());
    EXPECT_TRUE(Hud().BoardingBanner->ActiveSelf());
    if (stop == 0) {
      // The pause menu stops the mission's clock with everything else.
      const float before = Status().seconds;
      gameplayUImanager::instance->PauseButton();
      // Real time is measured only for the message at the end of the test.
      const double t0 = Time::RealtimeSinceStartup();
      Frames(300);
      paused = Time::RealtimeSinceStartup() - t0;
      // Exact equality is meant: the 300 frames just run would show up in a clock that advanced at
      // all.
      EXPECT_EQ(Status().seconds, before);
      // Needed before the wait below, since boarding cannot go on in a paused game.
      gameplayUImanager::instance->Continue();
    }
    // Both halves matter: the count of stops must have moved past this one, and the bus must be
    // free to drive again before it is set down in the next zone.
    ASSERT_TRUE(Until([&] { return Status().stop > stop && Status().phase == MissionStatus::Phase::Driving; }, 40))
        << "stop " << stop << ": " << Status().boarded << " boarded";
    Frames(1);
    EXPECT_EQ(Hud().BoardingCount->text, "PASSENGERS " + std::to_string(Status().boarded) + "/8");
    EXPECT_FALSE(Hud().BoardingBanner->ActiveSelf());
  }
  const GameObject* finish = LevelHandler::instance->FinishPoint.Get();
  // With every stop served, NextZone turns to the finish.
  ASSERT_EQ(NextZone(), finish);
  Frames(1);
  ExpectBeaconOver(*finish, "the finish");

  PutBusIn(*finish);
  ASSERT_TRUE(Until([&] { return Status().phase == MissionStatus::Phase::Complete; }, 10));
  // Taken as soon as completion is seen, before the two frames that let the panel open, so that
  // they do not widen the difference.
  const double took = Time::GameTime() - began;
  Frames(2);
  EXPECT_FALSE(Beacon().Showing()) << "the run is over";
  EXPECT_TRUE(gameplayUImanager::instance->CompletePanel->ActiveSelf());
  EXPECT_EQ(TextOf("CompletePassengers"), "8");
  EXPECT_EQ(TextOf("CompleteHits"), "0");
  EXPECT_EQ(TextOf("CompleteReward"), "+300 XP");
  // m:ss, within a second of the game time the test saw go by (the paused frames not counted).
  const std::string time = TextOf("CompleteTime");
  const size_t colon = time.find(':');
  ASSERT_NE(colon, std::string::npos) << time;
  // Minutes and seconds are read on either side of the colon: "2:05" gives 2 * 60 + 5 = 125.
  const int shown = std::stoi(time.substr(0, colon)) * 60 + std::stoi(time.substr(colon + 1));
  EXPECT_NEAR(shown, took, 1.5) << time << " (paused " << paused << " s of real time)";
}

TEST_F(GameplayHud, TheMinimapShowsTheWayAlongTheStreetsAndPlansAgainWhenTheBusLeavesIt) {
  Start(1);
  Minimap* minimap = Object::FindObjectOfType<Minimap>();
  ASSERT_NE(minimap, nullptr);
  Frames(2);
  const CityLayout& city = CityBuilder::City();
  const GameObject* finish = LevelHandler::instance->FinishPoint.Get();
  auto expectTheWayFrom = [&](Vector3 bus, const char* what) {
    const std::vector<Vector3>& way = minimap->Route();
    // Fatal, because front() and back() below need a way that is not empty. More than 20 points
    // also rules out a bare line from bus to finish.
    ASSERT_GT(way.size(), 20u) << what;
    EXPECT_LT(Flat(way.front(), bus), 2.0f) << what << ": it begins at the bus";
    // Starts above any distance in the city, so the first point replaces it. The way runs on past
    // the stop, so the stop is looked for among all points and not at the end.
    float nearest = 1e9f;
    for (const Vector3& p : way) {
      nearest = std::min(nearest, Flat(p, Status().target));
      EXPECT_TRUE(city.OnRoad(p.x, p.z)) << what << ": along the streets, not across blocks (" << p.x << ", " << p.z << ")";
    }
    EXPECT_LT(nearest, 1.0f) << what << ": through the stop";
    EXPECT_LT(Flat(way.back(), finish->GetTransform().Position()), 1.0f) << what << ": on to the finish";
  };
  expectTheWayFrom(Bus()->GetTransform().Position(), "from the depot");

  // Set down on another street, the bus has left the way: a new one is planned from there.
  const Vector3 elsewhere = city.LanePoint({3, 3}, {3, 2}, 0.5f);
  Bus()->GetTransform().SetPosition(elsewhere + Vector3{0, 0.2f, 0});
  Bus()->GetTransform().SetRotation(Quaternion::LookRotation(CityLayout::Heading({3, 3}, {3, 2}), Vector3::Up()));
  Bus()->GetComponent<Rigidbody>()->SetVelocity({});
  // Ninety frames give the minimap time to notice that the bus is off its way and to plan again.
  Frames(90);
  // The position is read again here, as the bus may have settled or rolled during those frames.
  expectTheWayFrom(Bus()->GetTransform().Position(), "from the other street");

  ASSERT_TRUE(minimap->Shown());
  // The map starts out shown, so the first press must hide it and the second bring it back.
  for (bool shown : {false, true}) {
    InputFeed::Key(KeyCode::M, true);
    Frames(1);
    InputFeed::Key(KeyCode::M, false);
    // This frame lets the release be seen; without it the next press could look like the same key
    // still held.
    Frames(1);
    EXPECT_EQ(minimap->Shown(), shown) << "M hides and shows it";
  }
}

TEST_F(GameplayHud, TheMinimapDrawsOnlyWhenItsPictureIsReadAndThenWhereTheBusIsNow) {
  Start(0);
  Minimap* minimap = Object::FindObjectOfType<Minimap>();
  ASSERT_NE(minimap, nullptr);
  ASSERT_TRUE(minimap->Shown());
  const Sketch& map = *minimap->Map.Get();
  Frames(2);
  // Shapes() is the read that brings the picture up to date. View() only tells how it was last
  // drawn, as the check after the move shows.
  ASSERT_FALSE(map.Shapes().empty()) << "read: drawn";
  const Vector3 drawnAt = minimap->View().centre;
  EXPECT_LT(Flat(drawnAt, Bus()->GetTransform().Position()), 0.01f) << "round the bus";

  // Moved, with no one reading the picture (as in a run without a window): it is not drawn.
  const CityLayout& city = CityBuilder::City();
  Bus()->GetTransform().SetPosition(city.LanePoint({3, 3}, {3, 2}, 0.5f) + Vector3{0, 0.2f, 0});
  Bus()->GetComponent<Rigidbody>()->SetVelocity({});
  Frames(30);
  // Compared exactly: a view that was not redrawn keeps the very same centre.
  EXPECT_EQ(minimap->View().centre, drawnAt) << "not drawn while no one reads it";

  // Read again: drawn at once round where the bus is now, the target in its stop's colour and
  // the bus's arrow over everything.
  const std::vector<Sketch::Shape>& shapes = map.Shapes();
  // Valid only after the Shapes() call above, which redraws round the bus's new place.
  EXPECT_LT(Flat(minimap->View().centre, Bus()->GetTransform().Position()), 0.01f);
  // The colour is asked of the minimap itself, so a change of palette does not break the test.
  const Color target = minimap->Colors.ForTarget(Status());
  EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const Sketch::Shape& shape) {
    return shape.kind == Sketch::ShapeKind::Disc && shape.color == target;
  })) << "the target's disc";
  ASSERT_FALSE(shapes.empty());
  // Shapes are kept in the order they are drawn, so the last one lies over the others.
  EXPECT_EQ(shapes.back().kind, Sketch::ShapeKind::Polygon);
  EXPECT_EQ(shapes.back().color, Color::White()) << "the arrow is drawn last";
}

TEST_F(GameplayHud, TheNewFiguresAndTheMapStandClearOfEveryWidgetTheScreenAlreadyHad) {
  Start(0);
  const Transform& canvas = GameObject::Find("GameplayCanvas")->GetTransform();
  struct Box {
    float x0, y0, x1, y1;  // reference pixels
  };
  // A widget's box on the 1920 x 1080 canvas: its size round the sum of its and its parents'
  // positions.
  auto box = [&canvas](const char* path) -> std::optional<Box> {
    const Transform* t = canvas.Find(path);
    // An empty result lets the caller fail with the widget's name.
    if (!t) return std::nullopt;
    const Widget* w = t->GetGameObject().GetComponent<Widget>();
    Vector2 c;
    // Adds up positions from the widget to just below the canvas; a parent without a Widget adds
    // nothing. A child at (10, -20) in a parent at (100, 50) has its centre at (110, 30), and with
    // a size of 40 x 20 its box runs from 90 to 130 across and 20 to 40 up.
    for (const Transform* p = t; p && p != &canvas; p = p->Parent()) {
      if (const Widget* pw = p->GetGameObject().GetComponent<Widget>()) c = c + pw->Position();
    }
    const Vector2 h = w->Size() * 0.5f;
    return Box{c.x - h.x, c.y - h.y, c.x + h.x, c.y + h.y};
  };
  std::vector<std::string> existing = {"KillBox", "PauseButton", "Compass", "ResetHint", "ParkingImage", "BriefingPanel",
                                       "DoorButton"};
  // The driving controls of every input mode.
  for (const Transform* mode : canvas.Find("OnScreenControls")->Children()) {
    for (const Transform* control : mode->Children()) {
      existing.push_back("OnScreenControls/" + mode->GetGameObject().Name() + "/" + control->GetGameObject().Name());
    }
  }
  // Seven names are listed above; at least eight controls must have been found, or the overlap
  // check would pass for want of widgets.
  ASSERT_GE(existing.size(), 7u + 8u);
  for (const char* a : {"Minimap", "DriveBox", "BoardingBanner"}) {
    const std::optional<Box> mine = box(a);
    ASSERT_TRUE(mine) << a;
    // Positions count from the canvas's centre, so 1920 x 1080 reaches 960 to each side and 540 up
    // and down.
    EXPECT_TRUE(mine->x0 >= -960 && mine->x1 <= 960 && mine->y0 >= -540 && mine->y1 <= 540) << a << " on the canvas";
    for (const std::string& e : existing) {
      const std::optional<Box> theirs = box(e.c_str());
      ASSERT_TRUE(theirs) << e << " is not on the canvas";
      // Two boxes are apart when one ends before the other begins on either axis. Touching edges
      // are allowed: 90 to 130 and 130 to 170 do not overlap.
      const bool apart = mine->x1 <= theirs->x0 || theirs->x1 <= mine->x0 || mine->y1 <= theirs->y0 || theirs->y1 <= mine->y0;
      EXPECT_TRUE(apart) << a << " overlaps " << e;
    }
  }
}

TEST_F(GameplayHud, TheSpeedIsShownInKmhWithTheGear) {
  Start(0);
  GameObject::Find("BriefingPanel")->SetActive(false);
  struct Case {
    KeyCode key;
    double seconds;
    const char* gear;
  };
  // The order counts, as both cases run on one bus: reverse begins with the forward speed of the
  // first case, so its 8 seconds cover braking as well as backing up.
  const Case cases[] = {{KeyCode::UpArrow, 4, "D"}, {KeyCode::DownArrow, 8, "R"}};
  for (const Case& c : cases) {
    InputFeed::Key(c.key, true);
    Seconds(c.seconds);
    EXPECT_EQ(TextOf("Gear"), c.gear);
    // Taken without its sign, so that reverse is compared like forward. The 0.6 allowed below
    // covers rounding to a whole number, which is off by 0.5 at most.
    const float kmh = std::fabs(Bus()->SpeedKmh());
    EXPECT_GT(kmh, 3.0f);
    EXPECT_NEAR(std::stof(TextOf("Speed")), kmh, 0.6f);
    InputFeed::Key(c.key, false);
  }
}

TEST_F(GameplayHud, TheBriefingCountsMissionsFromOneAndBriefsTheMissionThatRuns) {
  struct Case {
    int saved;
    int runs;
    const char* number;
  };
  // 0, 1 and 14 run as saved and show one more. 20 and -1 name no mission, so mission 0 runs and
  // the panel shows 1.
  const Case cases[] = {{0, 0, "1"}, {1, 1, "2"}, {14, 14, "15"}, {20, 0, "1"}, {-1, 0, "1"}};
  for (const Case& c : cases) {
    // Made anew for each case and before Start, so it holds this start's errors and none from the
    // case before.
    LogCapture log;
    Start(c.saved);
    EXPECT_EQ(Status().mission, c.runs) << c.saved;
    EXPECT_EQ(TextOf("LevelNumber"), c.number) << c.saved;
    Seconds(1);
    const std::string typed = TextOf("LevelObjective");
    const std::string& briefing = CityBuilder::Missions().missions[static_cast<size_t>(c.runs)].briefing;
    // Checked first, because an empty text would pass as the beginning of any briefing.
    EXPECT_FALSE(typed.empty()) << c.saved;
    // The briefing is typed out over time, so after one second only its beginning may be there;
    // the comparison covers just as many characters as are shown.
    EXPECT_EQ(briefing.compare(0, typed.size(), typed), 0) << c.saved << ": '" << typed << "' begins the briefing";
    // Works both ways: an error is required when the saved mission was replaced and forbidden when
    // it was used.
    EXPECT_EQ(log.ContainsError("briefing"), c.saved != c.runs) << c.saved << ": a fallback says so";
    // Clears the scene so that the next case's Start reads its own saved mission in a fresh one.
    Leave();
  }
}
