// Pointers on the UI model: clicks, slider drags, the on-screen driving controls held and
// steered by the mouse or fingers, and menus worked by keys and pads.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "platform/Widget.h"
#include "platform/vehicle/OnScreenControls.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleInputMode.h"
#include "render/logic/UiFocus.h"
#include "render/logic/UiLayout.h"
#include "render/logic/UiPointer.h"

namespace {

// Tests build widgets, lay them out through Layout() and feed window positions to the pointer
// under an id, one per finger or mouse. Down and Up take the layout to find what lies beneath;
// Move takes none, since a pointer goes on working the thing it went down on. Down and Up return
// whether the UI kept the event from the world.
class Pointer : public EngineTest {
 protected:
  // At 1920 x 1080 a reference point (x, y) is window pixel (960 + x, 540 - y).
  static Vector2 At(float x, float y) { return {960 + x, 540 - y}; }

  template <class W>
  W& Add(Widget& parent, const std::string& name, float x, float y, float w, float h) {
    GameObject& o = GameObject::Create(name);
    o.GetTransform().SetParent(&parent.GetTransform(), false);
    W& widget = o.AddComponent<W>();
    widget.SetRect(x, y, w, h);
    return widget;
  }
  Canvas& MakeCanvas(int sortOrder = 0) {
    Canvas& c = GameObject::Create("Canvas" + std::to_string(sortOrder)).AddComponent<Canvas>();
    c.SetRect(0, 0, 1920, 1080);
    c.SetSortOrder(sortOrder);
    return c;
  }
  // Rebuilds the one shared layout and returns a reference to it, so call it after the widgets are
  // in place, and again after a change. An earlier reference then shows the new contents too.
  const UiLayout& Layout() {
    layout_.Build(engine(), CanvasScaler(1920, 1080));
    return layout_;
  }
  // The driving controls of the gameplay screen, in `mode`.
  OnScreenControls& Controls(int mode) {
    // The mode is chosen before the component exists, and a frame runs before the tests ask for
    // its controls.
    VehicleInputMode::Set(mode);
    Canvas& canvas = MakeCanvas();
    GameObject& o = GameObject::Create("OnScreenControls");
    o.GetTransform().SetParent(&canvas.GetTransform(), false);
    // Filling the canvas from its centre makes a control's own position equal to its reference
    // position on the canvas, which CentreOf relies on.
    o.AddComponent<Widget>().SetRect(0, 0, 1920, 1080);
    OnScreenControls& c = o.AddComponent<OnScreenControls>();
    Frames(1);
    return c;
  }
  static Vector2 CentreOf(const DriveControl& c) { return At(c.Position().x, c.Position().y); }
  UiLayout layout_;
  UiPointer pointer_;
};

}  // namespace

TEST_F(Pointer, AButtonClicksOnlyWhenLetGoOverItAndThePressIsKeptFromTheWorld) {
  Canvas& canvas = MakeCanvas();
  Button& play = Add<Button>(canvas, "Play", 0, 0, 400, 100);
  Add<Text>(play, "Label", 0, 0, 400, 100);
  int clicks = 0;
  play.onClick.AddListener([&clicks] { ++clicks; });
  const UiLayout& layout = Layout();

  struct Case {
    Vector2 down, up;
    bool taken;
    int clicks;
    const char* why;
  };
  // The second case keeps taken true although no click follows: once the UI has taken a press, it
  // takes the release too, wherever that lands, so the world never hears half of a gesture.
  const Case cases[] = {
      {At(0, 0), At(100, 10), true, 1, "press and release on the button"},
      {At(0, 0), At(0, 300), true, 0, "dragged off before letting go"},
      {At(0, 300), At(0, 0), false, 0, "pressed on nothing: the world hears it"},
  };
  for (const Case& c : cases) {
    clicks = 0;
    EXPECT_EQ(pointer_.Down(UiPointer::kMouse, c.down, layout), c.taken) << c.why;
    EXPECT_EQ(pointer_.Held(), c.taken ? &play : nullptr) << c.why;
    EXPECT_EQ(pointer_.Up(UiPointer::kMouse, c.up, layout), c.taken) << c.why;
    EXPECT_EQ(clicks, c.clicks) << c.why;
    EXPECT_EQ(pointer_.Held(), nullptr);
  }
  // ReleaseAll drops the hold without clicking. The release that follows is over the button, yet
  // it finds no press to complete.
  pointer_.Down(UiPointer::kMouse, At(0, 0), layout);
  pointer_.ReleaseAll();
  EXPECT_FALSE(pointer_.Up(UiPointer::kMouse, At(0, 0), layout)) << "focus lost: the press is gone";
  EXPECT_EQ(clicks, 0);
}

TEST_F(Pointer, ASliderFollowsThePointerAcrossItsRangeButAGaugeDoesNot) {
  Canvas& canvas = MakeCanvas();
  Slider& paint = Add<Slider>(canvas, "Red", 0, 0, 400, 40);  // x from 760 to 1160 on screen
  paint.SetRange(0, 2);
  float heard = -1;
  // The listener does more than record the value: it is what makes this slider one the player can
  // drag. LoadingBar gets none and is treated as a gauge.
  paint.onValueChanged.AddListener([&heard](float v) { heard = v; });
  Slider& loading = Add<Slider>(canvas, "LoadingBar", 0, -300, 400, 40);
  loading.SetValue(0.3f);
  const UiLayout& layout = Layout();

  // The press alone moves the slider, with no drag needed: (860 - 760) / 400 is a quarter, and a
  // quarter of the range 0 to 2 is 0.5.
  EXPECT_TRUE(pointer_.Down(7, {860, 540}, layout));
  EXPECT_NEAR(paint.Value(), 0.5f, 1e-4f) << "a quarter of the way along";
  EXPECT_NEAR(heard, 0.5f, 1e-4f);
  struct Case {
    float x;
    float value;
  };
  // 1300 and 100 lie beyond the ends at 1160 and 760 and stop at 2 and 0. The last, 1060, gives
  // 300 / 400 * 2 = 1.5, away from both ends, so that a stray change after letting go would show.
  const Case drags[] = {{960, 1.0f}, {1300, 2.0f}, {100, 0.0f}, {1060, 1.5f}};
  for (const Case& c : drags) {
    pointer_.Move(7, {c.x, 700});  // off the bar vertically still drags it
    EXPECT_NEAR(paint.Value(), c.value, 1e-4f) << c.x;
  }
  pointer_.Up(7, {1060, 700}, layout);
  pointer_.Move(7, {760, 540});
  EXPECT_NEAR(paint.Value(), 1.5f, 1e-4f) << "let go: moving on does nothing";

  EXPECT_TRUE(pointer_.Down(7, At(-100, -300), layout)) << "the gauge still takes the press";
  pointer_.Move(7, At(150, -300));
  EXPECT_FLOAT_EQ(loading.Value(), 0.3f) << "nobody listens to the loading bar: it is not the player's to drag";
  pointer_.Up(7, At(150, -300), layout);
}

TEST_F(Pointer, PedalsAndTurnButtonsAreHeldWhileTheirPointerIsDownAndTwoFingersDriveTogether) {
  OnScreenControls& controls = Controls(VehicleInputMode::kTouchButtons);
  DriveControl& gas = *controls.Control(0, DriveControl::Kind::Gas);
  DriveControl& left = *controls.Control(0, DriveControl::Kind::Left);
  const UiLayout& layout = Layout();
  EXPECT_TRUE(layout.DriveControlsShown());

  // Each pointer id keeps its own hold, so the second press must not take the pedal away from the
  // first.
  EXPECT_TRUE(pointer_.Down(1, CentreOf(gas), layout));
  EXPECT_TRUE(pointer_.Down(2, CentreOf(left), layout));
  EXPECT_TRUE(gas.held && left.held);
  VehicleInput in;
  // AddTo turns held controls into driving input: gas gives full throttle, and the left button
  // gives steer -1, left being negative.
  OnScreenControls::AddTo(in);
  EXPECT_FLOAT_EQ(in.throttle, 1);
  EXPECT_FLOAT_EQ(in.steer, -1);

  pointer_.Move(1, {10, 10});
  EXPECT_TRUE(gas.held) << "a thumb sliding off the pedal keeps it down until it lifts";
  // The release goes by pointer id, not by place: it comes in the window's corner, far from the
  // pedal, and still frees it and counts as taken.
  EXPECT_TRUE(pointer_.Up(1, {10, 10}, layout));
  EXPECT_FALSE(gas.held);
  EXPECT_TRUE(left.held) << "the other finger still holds its button";
  pointer_.ReleaseAll();
  EXPECT_FALSE(left.held);
}

TEST_F(Pointer, TheWheelTurnsWithThePointersAngleAndComesBackWhenLetGo) {
  OnScreenControls& controls = Controls(VehicleInputMode::kSteeringWheel);
  DriveControl& wheel = *controls.Control(VehicleInputMode::kSteeringWheel, DriveControl::Kind::Wheel);
  const UiLayout& layout = Layout();
  const Vector2 c = CentreOf(wheel);
  const float r = 120;  // inside the 340-pixel wheel

  // Grab at twelve o'clock; nothing turns until the pointer moves round.
  ASSERT_TRUE(pointer_.Down(UiPointer::kMouse, {c.x, c.y - r}, layout));
  // The grab sets a starting angle and leaves the value alone, so the wheel does not jump to
  // wherever it was taken hold of.
  EXPECT_FLOAT_EQ(wheel.value.x, 0);
  struct Case {
    float degrees;  // clockwise on screen from twelve o'clock
    float value;
  };
  // A quarter turn right is 90 of the 450 degrees of full lock; past full lock it stays there.
  const Case turns[] = {{90, 0.2f}, {180, 0.4f}, {135, 0.3f}, {0, 0.0f}, {-90, -0.2f}};
  for (const Case& t : turns) {
    // Taking 90 off puts zero at the top: cos(-90) is 0 and sin(-90) is -1, one radius above the
    // centre. As y runs down the screen, growing angles go clockwise.
    const float a = (t.degrees - 90) * Mathf::Deg2Rad;
    pointer_.Move(UiPointer::kMouse, {c.x + r * std::cos(a), c.y + r * std::sin(a)});
    EXPECT_NEAR(wheel.value.x, t.value, 0.02f) << t.degrees;
  }
  // The wheel starts 90 degrees to the left, so lap 0 brings it back to straight and the eleven
  // steps of 45 after it wind it to 495 degrees, past the 450 of full lock.
  for (int lap = 0; lap < 12; ++lap) {
    const float a = (static_cast<float>(lap) * 45.0f - 90.0f) * Mathf::Deg2Rad;
    pointer_.Move(UiPointer::kMouse, {c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  EXPECT_FLOAT_EQ(wheel.value.x, 1.0f) << "wound past full lock it stops there";
  // So near the centre a tiny move means a large angle. The last position was at 45 degrees and
  // this one is at about 27, which would turn the wheel back by some 18 degrees if it were
  // followed.
  pointer_.Move(UiPointer::kMouse, {c.x + 2, c.y + 1});
  EXPECT_FLOAT_EQ(wheel.value.x, 1.0f) << "a pointer on the hub does not spin the wheel";

  pointer_.Up(UiPointer::kMouse, {c.x + 2, c.y + 1}, layout);
  EXPECT_FALSE(wheel.held);
  pointer_.Tick(0.2f);
  // Letting go does not snap the wheel straight: Tick brings it back at a fixed rate per second.
  // The second, longer Tick has more time than it needs and must stop at zero.
  EXPECT_NEAR(wheel.value.x, 1.0f - 0.2f * UiPointer::kWheelReturnPerSecond, 1e-4f);
  pointer_.Tick(1.0f);
  EXPECT_FLOAT_EQ(wheel.value.x, 0.0f) << "back to straight ahead, not past it";
}

TEST_F(Pointer, TheStickFollowsThePointerInsideItsCircleAndCentresWhenLetGo) {
  OnScreenControls& controls = Controls(VehicleInputMode::kJoystick);
  DriveControl& stick = *controls.Control(VehicleInputMode::kJoystick, DriveControl::Kind::Stick);
  const UiLayout& layout = Layout();
  const Vector2 c = CentreOf(stick);  // 300 pixels across: radius 150
  struct Case {
    Vector2 offset;  // screen pixels from the centre, y down
    Vector2 value;
  };
  // The offset is divided by the radius of 150 and y is flipped: 75 pixels up gives 0.5. Outside
  // the circle the direction is kept and the length cut to 1, so (-300, 300) becomes -0.7071 on
  // both axes rather than -1.
  const Case cases[] = {
      {{0, -75}, {0, 0.5f}},      // up is throttle
      {{150, 0}, {1, 0}},         // full right
      {{600, 0}, {1, 0}},         // outside the circle: its edge
      {{-300, 300}, {-0.7071f, -0.7071f}},
  };
  ASSERT_TRUE(pointer_.Down(3, c, layout));
  for (const Case& k : cases) {
    pointer_.Move(3, c + k.offset);
    EXPECT_NEAR(stick.value.x, k.value.x, 1e-3f);
    EXPECT_NEAR(stick.value.y, k.value.y, 1e-3f);
  }
  pointer_.Up(3, c, layout);
  // No Tick runs in between: unlike the wheel, the stick centres the moment it is let go.
  EXPECT_EQ(stick.value, Vector2(0, 0));
  EXPECT_FALSE(stick.held);
}

TEST_F(Pointer, TheTiltHintLeavesThePointerToTheWorld) {
  OnScreenControls& controls = Controls(VehicleInputMode::kTilt);
  DriveControl& hint = *controls.Control(VehicleInputMode::kTilt, DriveControl::Kind::TiltHint);
  // The hint is a picture, not a control, so a press on it must return false and hold nothing.
  EXPECT_FALSE(pointer_.Down(UiPointer::kMouse, CentreOf(hint), Layout()));
  EXPECT_FALSE(hint.held);
}

namespace {

// Adds keyboard and pad focus to the pointer fixture. Buttons made through Btn note their names in
// `pressed`, so a test can tell which one a key set off and in what order.
class Focus : public Pointer {
 protected:
  Button& Btn(Widget& parent, const std::string& name, float x, float y, float w = 300, float h = 100) {
    Button& b = Add<Button>(parent, name, x, y, w, h);
    // The name is captured by value because the parameter may refer to a temporary that is gone
    // long before the button is pressed.
    b.onClick.AddListener([this, name] { pressed.push_back(name); });
    return b;
  }
  std::string FocusName() const {
    Button* b = focus.Focused();
    return b ? b->GetGameObject().Name() : "";
  }
  std::vector<std::string> pressed;
  UiFocus focus;
};

}  // namespace

TEST_F(Focus, ArrowsMoveTheFocusToTheNearestButtonThatWayAndPressPressesIt) {
  Canvas& canvas = MakeCanvas();
  //   Sound          Rate
  //           PLAY
  //   Low    Medium  High
  Btn(canvas, "Sound", -500, 300);
  Btn(canvas, "Rate", 500, 300);
  Btn(canvas, "Play", 0, 0, 500, 160);
  Btn(canvas, "Low", -500, -250);
  Btn(canvas, "Medium", 0, -250);
  Btn(canvas, "High", 500, -250).SetInteractable(false);
  const UiLayout& layout = Layout();

  EXPECT_EQ(FocusName(), "") << "no focus shows until the keys are used";
  // With no focus showing, the first key does not move anything, whatever its direction: it lights
  // up the main button, here Play, the largest and most central.
  EXPECT_TRUE(focus.Apply(UiNav::Right, layout));
  EXPECT_EQ(FocusName(), "Play") << "the first key shows the focus on the main button";
  struct Case {
    UiNav nav;
    const char* to;
  };
  // The steps build on one another, so their order matters. From Rate at (500, 300), Medium lies
  // 500 across and 550 down, about 42 degrees off straight down, while Play is 500 across and 300
  // down, about 59 degrees off, and so loses although it is nearer. Sound and Rate are equally far
  // from Play; Up settles on Sound.
  const Case steps[] = {
      {UiNav::Up, "Sound"},     // nothing straight above: the nearest that way
      {UiNav::Right, "Rate"},   // straight ahead beats nearer but off to the side (Play)
      {UiNav::Right, "Rate"},   // nothing further
      {UiNav::Down, "Medium"},  // within 45 degrees of straight down beats Play outside them
      {UiNav::Left, "Low"},
      {UiNav::Right, "Medium"},
      {UiNav::Right, "Rate"},   // High cannot be pressed: on to the next thing that way
      {UiNav::Next, "Play"},    // reading order: rows from the top, left to right
      {UiNav::Next, "Low"},
      {UiNav::Next, "Medium"},
      {UiNav::Next, "Sound"},   // and round again
  };
  for (const Case& s : steps) {
    focus.Apply(s.nav, layout);
    EXPECT_EQ(FocusName(), s.to);
  }
  EXPECT_TRUE(focus.Apply(UiNav::Press, layout));
  EXPECT_EQ(pressed, (std::vector<std::string>{"Sound"}));
  focus.Hide();
  EXPECT_EQ(FocusName(), "") << "the mouse was used";
}

TEST_F(Focus, AnOpenDialogKeepsTheFocusAndBackPressesTheScreensWayBack) {
  Canvas& screen = MakeCanvas();
  Btn(screen, "BackButton", -800, 470, 200, 90);
  Btn(screen, "Drive", 0, 0);
  // The higher sort order puts the dialog over the screen. Drive sits at the centre beneath it,
  // while BackButton lies outside its rectangle, so Back has to choose by what is open and not by
  // what is covered.
  Canvas& top = MakeCanvas(5);
  Panel& dialog = Add<Panel>(top, "MoreAppsPage", 0, 0, 1100, 760);
  Btn(dialog, "MoreAppsClose", 0, 160, 520, 110);
  Btn(dialog, "MoreAppsDown", -280, 20);
  dialog.GetGameObject().SetActive(false);

  struct Case {
    bool open;
    const char* back;  // what Back presses
  };
  const Case cases[] = {{false, "BackButton"}, {true, "MoreAppsClose"}};
  for (const Case& c : cases) {
    dialog.GetGameObject().SetActive(c.open);
    pressed.clear();
    // Back presses its button at once, without the focus having been shown or moved there first.
    // The layout is built anew for each case, as opening the dialog changes the items.
    EXPECT_TRUE(focus.Apply(UiNav::Back, Layout()));
    EXPECT_EQ(pressed, std::vector<std::string>{c.back});
  }
  // The last case left the dialog open, so the first arrow shows the focus on the dialog's main
  // button and not on Drive.
  focus.Apply(UiNav::Down, Layout());
  EXPECT_EQ(FocusName(), "MoreAppsClose");
  // Two Next steps are included because going round in reading order must also stay among the
  // dialog's own buttons.
  for (UiNav nav : {UiNav::Down, UiNav::Left, UiNav::Next, UiNav::Next}) {
    focus.Apply(nav, Layout());
    EXPECT_NE(FocusName(), "Drive") << "the button under the dialog is out of reach";
  }
  dialog.GetGameObject().SetActive(false);
  // No key is pressed here: Refresh alone notices that the focused button has left the layout and
  // moves the focus on.
  focus.Refresh(Layout());
  EXPECT_EQ(FocusName(), "Drive") << "the dialog closed: the focus goes to the screen's main button";

  Object::Destroy(screen.GetGameObject());
  Frames(1);
  focus.Refresh(Layout());
  EXPECT_EQ(FocusName(), "") << "nothing left to focus";
  // False tells the caller that Back found nothing to press.
  EXPECT_FALSE(focus.Apply(UiNav::Back, Layout())) << "no way back on this screen";
}
