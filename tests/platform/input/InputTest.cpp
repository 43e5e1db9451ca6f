/*
 * Drives fake keys, pointer and gamepad through InputFeed, steps frames with the fixture's Frames,
 * and checks what Input then reports. Fed values become readable when a frame runs, so the tests
 * feed first, step, then read. Digital controls share one table of feed and read functions, axis
 * tests compare raw and eased values, and press tests install a picker that maps a screen point to
 * an object and log which behaviours hear OnMouseDown. Input state carries over from one step to
 * the next within a test, so loops bring their controls back to rest before the next case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

namespace {

using InputEdges = EngineTest;

// One digital control as the feeder and the scripts see it.
struct Channel {
  const char* name;
  // Takes true for press and false for release; the change shows in the three readers below only
  // after a frame has run.
  std::function<void(bool)> feed;
  std::function<bool()> held, down, up;
};
std::vector<Channel> Channels() {
  return {
      {"key", [](bool d) { InputFeed::Key(KeyCode::Space, d); }, [] { return Input::GetKey(KeyCode::Space); },
       [] { return Input::GetKeyDown(KeyCode::Space); }, [] { return Input::GetKeyUp(KeyCode::Space); }},
      {"pointer", [](bool d) { InputFeed::PointerButton(0, d); }, [] { return Input::GetMouseButton(0); },
       [] { return Input::GetMouseButtonDown(0); }, [] { return Input::GetMouseButtonUp(0); }},
      {"pad",
       [](bool d) {
         // Connects on every feed, so the channel needs no setup of its own and a release reaches
         // a connected pad too.
         InputFeed::PadConnected(true);
         InputFeed::PadButton(GamepadButton::South, d);
       },
       [] { return Input::GetGamepadButton(GamepadButton::South); },
       [] { return Input::GetGamepadButtonDown(GamepadButton::South); },
       [] { return Input::GetGamepadButtonUp(GamepadButton::South); }},
  };
}

// What a control reads on one frame: held, down, up.
std::string Read(const Channel& c) {
  // Fixed positions keep a frame comparable as text: "HD-" is the first frame of a hold, "--U" the
  // frame of release, "---" rest.
  return std::string(c.held() ? "H" : "-") + (c.down() ? "D" : "-") + (c.up() ? "U" : "-");
}

TEST_F(InputEdges, DownAndUpLastOneFrameEach) {
  for (const Channel& c : Channels()) {
    std::vector<std::string> frames;
    c.feed(true);
    // Two frames for each change: the first shows the edge, the second proves that it is gone
    // while the level stays.
    for (int i = 0; i < 2; ++i) {
      Frames(1);
      frames.push_back(Read(c));
    }
    c.feed(false);
    for (int i = 0; i < 2; ++i) {
      Frames(1);
      frames.push_back(Read(c));
    }
    // The closing "---" also means that the control is at rest before the next channel starts.
    EXPECT_EQ(frames, (std::vector<std::string>{"HD-", "H--", "--U", "---"})) << c.name;
  }
}

TEST_F(InputEdges, ATapBetweenTwoFramesIsDownOnOneAndUpOnTheNext) {
  for (const Channel& c : Channels()) {
    // Both changes arrive before any frame, so the final state alone would hide the tap. The press
    // is reported first, held included, and the release waits for the following frame.
    c.feed(true);
    c.feed(false);
    std::vector<std::string> frames;
    for (int i = 0; i < 3; ++i) {
      Frames(1);
      frames.push_back(Read(c));
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"HD-", "--U", "---"})) << c.name;
  }
}

TEST_F(InputEdges, FedStateIsReadOnlyFromTheNextInputPhase) {
  InputFeed::Key(KeyCode::Enter, true);
  EXPECT_FALSE(Input::GetKey(KeyCode::Enter));
  Frames(1);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Enter));
  // Releasing everything goes through the same queue: the key-up edge appears after the next
  // frame, not at once.
  InputFeed::ReleaseAll();
  Frames(1);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Enter));
}

using Axes = EngineTest;

// Raw axis values from one frame of devices.
TEST_F(Axes, KeysAndTheLeftStickMakeTheDrivingAxes) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    float stickX, stickY;
    float horizontal, vertical;
  };
  // The stick's range from 0.15 to 1 is stretched to 0 to 1: 0.5 gives 0.35 / 0.85, about 0.412,
  // and a full 1 still gives 1. Inputs of 0.1 and -0.14 fall below 0.15 and read 0.
  const float half = (0.5f - 0.15f) / 0.85f;  // past the dead zone, rescaled
  // Opposite keys within one pair cancel to 0, while keys from different pairs do not: W with the
  // down arrow gives -1. In the last row S and W cancel, which leaves the axis to the stick.
  const Case cases[] = {
      {"nothing", {}, 0, 0, 0, 0},
      {"right arrow", {KeyCode::RightArrow}, 0, 0, 1, 0},
      {"A", {KeyCode::A}, 0, 0, -1, 0},
      {"W and down arrow", {KeyCode::W, KeyCode::DownArrow}, 0, 0, 0, -1},
      {"both arrows cancel", {KeyCode::LeftArrow, KeyCode::RightArrow}, 0, 0, 0, 0},
      {"left arrow beats D, listed first", {KeyCode::LeftArrow, KeyCode::D}, 0, 0, -1, 0},
      {"half stick", {}, 0.5f, -0.5f, half, -half},
      {"stick in the dead zone", {}, 0.1f, -0.14f, 0, 0},
      {"full stick", {}, -1, 1, -1, 1},
      {"a key beats a half stick", {KeyCode::D}, -0.5f, 0, 1, 0},
      {"a stick beats no key", {KeyCode::S, KeyCode::W}, 0, 0.5f, 0, half},
  };
  // Once is enough: ReleaseAll at the end of each case leaves the pad connected, as the later
  // stick rows rely on it.
  InputFeed::PadConnected(true);
  for (const Case& c : cases) {
    for (KeyCode k : c.keys) InputFeed::Key(k, true);
    InputFeed::PadAxis(GamepadAxis::LeftX, c.stickX);
    InputFeed::PadAxis(GamepadAxis::LeftY, c.stickY);
    Frames(1);
    EXPECT_NEAR(Input::GetAxisRaw(AxisNames::Horizontal), c.horizontal, 1e-6f) << c.what;
    EXPECT_NEAR(Input::GetAxisRaw(AxisNames::Vertical), c.vertical, 1e-6f) << c.what;
    InputFeed::ReleaseAll();
    // Lets the release take effect, so that one row's keys cannot add to the next row's.
    Frames(1);
  }
}

TEST_F(Axes, ADisconnectedPadMovesNothing) {
  InputFeed::PadConnected(true);
  InputFeed::PadAxis(GamepadAxis::LeftX, 1);
  // Covers both orders in one frame: LeftX was fed before the disconnect and is dropped, LeftY is
  // fed after it and is not taken.
  InputFeed::PadConnected(false);
  InputFeed::PadAxis(GamepadAxis::LeftY, 1);
  Frames(1);
  EXPECT_EQ(Input::GetAxisRaw(AxisNames::Horizontal), 0);
  EXPECT_EQ(Input::GetAxisRaw(AxisNames::Vertical), 0);
  EXPECT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftY), 0);
}

TEST_F(Axes, KeysEaseInAndOutAndSnapThroughZeroEvenWhilePaused) {
  Time::SetTimeScale(0);  // the pause menu: keys still ease
  // Each step lasts 0.1 s and moves the eased value by 0.3, a rate of 3 per second, although the
  // time scale is 0.
  auto frame = [this] {
    Frames(1, 0.1f);
    return Input::GetAxis(AxisNames::Horizontal);
  };
  InputFeed::Key(KeyCode::D, true);
  EXPECT_NEAR(frame(), 0.3f, 1e-5f);
  EXPECT_NEAR(frame(), 0.6f, 1e-5f);
  EXPECT_NEAR(Input::GetAxisRaw(AxisNames::Horizontal), 1.0f, 1e-6f) << "raw jumps";
  // This unchecked step reaches 0.9; the next would reach 1.2 and is held at 1.
  frame();
  EXPECT_NEAR(frame(), 1.0f, 1e-6f) << "eased values stop at full";
  InputFeed::Key(KeyCode::D, false);
  EXPECT_NEAR(frame(), 0.7f, 1e-5f);
  // The value stands at 0.7 here. Easing straight on would give 0.4; the snap to 0 comes first, so
  // the same frame ends at -0.3.
  InputFeed::Key(KeyCode::A, true);
  EXPECT_NEAR(frame(), -0.3f, 1e-5f) << "the opposite way starts from 0";
  InputFeed::Key(KeyCode::A, false);
  // Brings -0.3 back to 0. The checked frame after it shows that easing rests there instead of
  // overshooting to 0.3.
  frame();
  EXPECT_NEAR(frame(), 0.0f, 1e-6f);
}

TEST_F(Axes, PointerMotionAndScrollReadPerFrame) {
  InputFeed::PointerMovedTo({100, 100});  // the first position is no motion
  Frames(1);
  EXPECT_EQ(Input::GetAxis(AxisNames::MouseX), 0);
  InputFeed::PointerMovedTo({104, 110});
  // The moves are (4, 10) and (6, 10), together (10, 20). At 0.1 per pixel, with y turned over,
  // that reads 1 and -2; scroll is 1 + 2 = 3, read as 0.3.
  InputFeed::PointerMovedTo({110, 120});  // two moves in one frame add up
  InputFeed::Scroll(1);
  InputFeed::Scroll(2);
  Frames(1);
  EXPECT_NEAR(Input::GetAxis(AxisNames::MouseX), 1.0f, 1e-6f);
  EXPECT_NEAR(Input::GetAxis(AxisNames::MouseY), -2.0f, 1e-6f) << "moving down the screen reads negative";
  EXPECT_NEAR(Input::GetAxis(AxisNames::MouseScrollWheel), 0.3f, 1e-6f);
  EXPECT_EQ(Input::MousePosition(), Vector2(110, 120));
  Frames(1);
  EXPECT_EQ(Input::GetAxis(AxisNames::MouseX), 0);
  EXPECT_EQ(Input::GetAxis(AxisNames::MouseY), 0);
  EXPECT_EQ(Input::GetAxis(AxisNames::MouseScrollWheel), 0);
  EXPECT_EQ(Input::MousePosition(), Vector2(110, 120)) << "the position stays";
}

TEST_F(Axes, CodesOutsideTheirEnumsAndValuesThatAreNotFiniteAreIgnored) {
  const auto badKey = static_cast<KeyCode>(200);
  const auto badButton = static_cast<GamepadButton>(200);
  const auto badAxis = static_cast<GamepadAxis>(200);
  const float inf = std::numeric_limits<float>::infinity();
  InputFeed::PadConnected(true);
  // Sets a known position first, so the refused move below can be told from one that was taken.
  InputFeed::PointerMovedTo({10, 10});
  Frames(1);
  InputFeed::Key(badKey, true);
  InputFeed::PadButton(badButton, true);
  InputFeed::PadAxis(badAxis, 1);
  InputFeed::PointerMovedTo({inf, 10});
  InputFeed::Scroll(std::nanf(""));
  InputFeed::Scroll(-inf);
  Frames(1);
  EXPECT_FALSE(Input::GetKey(badKey));
  EXPECT_FALSE(Input::GetKeyDown(badKey));
  EXPECT_FALSE(Input::AnyKeyDown());
  EXPECT_FALSE(Input::GetGamepadButton(badButton));
  EXPECT_FALSE(Input::GetGamepadButtonDown(badButton));
  EXPECT_EQ(Input::GetGamepadAxis(badAxis), 0);
  EXPECT_EQ(Input::MousePosition(), Vector2(10, 10));
  for (const std::string_view axis : {AxisNames::Horizontal, AxisNames::Vertical, AxisNames::MouseX,
                                      AxisNames::MouseY, AxisNames::MouseScrollWheel}) {
    EXPECT_EQ(Input::GetAxis(axis), 0) << axis;
  }
  // An axis table naming such codes reads them as idle.
  AxisSource keys;
  // Only the negative key is out of range. It counts as not pressed, so D alone gives the full 1,
  // and the stick source with its bad axis adds nothing.
  keys.negative = badKey;
  keys.positive = KeyCode::D;
  AxisSource stick;
  stick.kind = AxisSource::Kind::Gamepad;
  stick.axis = badAxis;
  Input::SetAxisMap({AxisBinding{"Odd", {keys, stick}}});
  InputFeed::Key(KeyCode::D, true);
  Frames(1);
  EXPECT_EQ(Input::GetAxisRaw("Odd"), 1.0f);
}

TEST_F(Axes, AnUnknownAxisReadsZeroAndIsReportedOnce) {
  LogCapture log;
  Frames(1);
  EXPECT_EQ(Input::GetAxis("Jump"), 0);
  EXPECT_EQ(Input::GetAxisRaw("Jump"), 0);
  EXPECT_EQ(Input::GetAxis("horizontal"), 0) << "names are exact";
  // Three reads, two reports: "Jump" is reported once for both its reads, and "horizontal" counts
  // as a separate unknown name.
  EXPECT_EQ(log.CountErrors(), 2);
  EXPECT_TRUE(log.ContainsError("'Jump'"));
}

TEST_F(Axes, TheAxisTableCanBeReplaced) {
  AxisSource wheel;
  wheel.kind = AxisSource::Kind::Keys;
  wheel.negative = KeyCode::H;
  wheel.positive = KeyCode::C;
  Input::SetAxisMap({AxisBinding{"Horn", {wheel}}});
  InputFeed::Key(KeyCode::C, true);
  Frames(1);
  EXPECT_EQ(Input::GetAxis("Horn"), 1) << "no easing set: keys read raw";
  EXPECT_EQ(Input::GetAxisMap().size(), 1u);
  LogCapture log;
  // Setting a table replaces the whole of the old one, so a built-in name is now unknown: it reads
  // 0 and logs an error.
  EXPECT_EQ(Input::GetAxis(AxisNames::Horizontal), 0);
  EXPECT_EQ(log.CountErrors(), 1);
}

// Writes each OnMouseDown it gets.
class PressLog : public Behaviour {
 public:
  // Borrowed, and used without a null check, so it must be set before the first press arrives;
  // Prop does that.
  std::vector<std::string>* journal = nullptr;
  bool destroyOwner = false;

 protected:
  void OnMouseDown() override {
    // Logged before the destroy request, so a press that destroys its owner still leaves its
    // entry.
    journal->push_back(GetGameObject().Name() + "." + Name());
    if (destroyOwner) Object::Destroy(GetGameObject());
  }
};

class PointerPress : public EngineTest {
 protected:
  // Adds one PressLog per name, in the given order, all writing to the same journal; entries read
  // "object.behaviour".
  GameObject& Prop(const char* name, std::initializer_list<const char*> behaviours) {
    GameObject& g = GameObject::Create(name);
    for (const char* b : behaviours) {
      PressLog& p = g.AddComponent<PressLog>();
      p.SetName(b);
      p.journal = &j;
    }
    return g;
  }
  void Press(Vector2 at) {
    InputFeed::PointerMovedTo(at);
    InputFeed::PointerButton(0, true);
    Frames(1);
    // The release and its frame are needed: a button left down would give a second Press no new
    // edge, and so no OnMouseDown.
    InputFeed::PointerButton(0, false);
    Frames(1);
  }
};

TEST_F(PointerPress, ReachesEveryEnabledBehaviourOfThePickedObjectOnce) {
  GameObject& crate = Prop("crate", {"a", "b", "off"});
  // Index 2 is the behaviour named "off", the third one added; its name must be absent from the
  // journal.
  crate.GetComponents<PressLog>()[2]->SetEnabled(false);
  GameObject& tree = Prop("tree", {"a"});
  std::vector<Vector2> asked;
  Handle<GameObject> crateH = crate, treeH = tree;
  // Left half of the screen is the crate, the right half the tree.
  Input::SetPointerPicker([&](Vector2 p) -> GameObject* {
    asked.push_back(p);
    return p.x < 500 ? crateH.Get() : treeH.Get();
  });

  InputFeed::PointerMovedTo({100, 50});
  InputFeed::PointerButton(0, true);
  Frames(3);  // held: one press, not three
  EXPECT_EQ(j, (std::vector<std::string>{"crate.a", "crate.b"}));
  // The picker itself was asked once in three held frames, at the pointer's position, so picking
  // follows the press edge and not the held state.
  EXPECT_EQ(asked, (std::vector<Vector2>{{100, 50}}));
  InputFeed::PointerButton(0, false);
  Frames(1);
  j.clear();
  Press({700, 50});
  EXPECT_EQ(j, (std::vector<std::string>{"tree.a"}));
  j.clear();
  InputFeed::PointerButton(1, true);  // not the primary button
  Frames(1);
  EXPECT_TRUE(j.empty());
}

TEST_F(PointerPress, MissesHiddenAndDestroyedObjectsAndNeedsAPicker) {
  GameObject& prop = Prop("prop", {"a"});
  // The picker goes through a handle because the prop is destroyed midway; a plain reference would
  // dangle by the last presses.
  Handle<GameObject> h = prop;
  Press({1, 1});
  EXPECT_TRUE(j.empty()) << "no picker: a press reaches nothing";
  Input::SetPointerPicker([&](Vector2) { return h.Get(); });
  prop.SetActive(false);
  Press({1, 1});
  EXPECT_TRUE(j.empty()) << "hidden";
  prop.SetActive(true);
  prop.GetComponent<PressLog>()->destroyOwner = true;
  Press({1, 1});
  Press({1, 1});
  EXPECT_EQ(j, (std::vector<std::string>{"prop.a"})) << "destroyed by its own press; the next one finds nothing";
  // A picker that finds nothing returns null, and the press is dropped: the journal keeps its
  // single entry.
  Input::SetPointerPicker([](Vector2) { return nullptr; });
  Press({1, 1});
  EXPECT_EQ(j.size(), 1u);
}

}  // namespace
