// Game controllers as SDL gives them, with SDL's virtual joystick attached in-process: a pad
// plugged in while the mission runs drives the bus at once (trigger and stick), works the
// menus (the focus moves, a press opens a screen), and pauses the mission when it is
// unplugged, even with a second pad still in (unplugging that one changes nothing); a mapping given in SDL_GAMECONTROLLERCONFIG or SDL_GAMECONTROLLERCONFIG_FILE
// makes a plain joystick a pad with that mapping's buttons.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MissionScene.h"
#include "content/ControlsPage.h"
#include "core/gameplayUImanager.h"
#include "game/ButtonNames.h"
#include "game/ControlBindings.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/input/Input.h"
#include "render/SdlInput.h"
#include "render/logic/DeviceMapping.h"
#include "render/logic/UiFocus.h"
#include "render/logic/UiLayout.h"

namespace {

constexpr Sint16 kRest = -32768;  // a trigger let go, as a joystick axis reads it
constexpr Sint16 kFull = 32767;

float HeadingDegrees(const Transform& t) {
  const Vector3 f = t.Forward();
  return std::atan2(f.x, f.z) * 57.2957795f;
}

// SDL's joystick and controller part, with no video; events arrive without a focused window.
class SdlPads {
 public:
  SdlPads() {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ok_ = SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) == 0;
  }
  ~SdlPads() {
    for (SDL_Joystick* j : held_) SDL_JoystickClose(j);
    SDL_Quit();
  }
  SdlPads(const SdlPads&) = delete;
  SdlPads& operator=(const SdlPads&) = delete;
  bool Ok() const { return ok_; }

  // Attaches a virtual device: a standard pad (SDL maps it itself) or a plain joystick with
  // the same buttons and axes. Returns its device index, or -1.
  int Attach(bool standardPad) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = standardPad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.vendor_id = 0x1209;
    d.product_id = standardPad ? 0x0001 : 0x0002;
    if (standardPad) {
      d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
      d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    }
    d.name = standardPad ? "citybus test pad" : "citybus test stick";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    if (index < 0) return -1;
    SDL_Joystick* j = SDL_JoystickOpen(index);
    if (!j) return -1;
    held_.push_back(j);
    joystick_ = j;
    if (standardPad) {
      SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kRest);
      SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kRest);
    }
    return index;
  }
  // Unplugs the current device; the one attached before it becomes current.
  void Detach() {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    std::erase(held_, joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = held_.empty() ? nullptr : held_.back();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        SDL_JoystickDetachVirtual(i);
        return;
      }
    }
  }
  SDL_Joystick* Current() const { return joystick_; }
  void Use(SDL_Joystick* j) { joystick_ = j; }
  void SetAxis(int axis, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, axis, v); }
  void SetButton(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0); }
  std::string Guid(int index) const {
    char text[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), text, sizeof text);
    return text;
  }

 private:
  bool ok_ = false;
  std::vector<SDL_Joystick*> held_;
  SDL_Joystick* joystick_ = nullptr;
};

class VirtualPad : public MissionScene {
 protected:
  // One frame as the window runs it: SDL's events to the input (and the menus), then a tick.
  void Frame() {
    SDL_Event e;
    while (input_ && SDL_PollEvent(&e)) {
      input_->Feed(e, 1280, 720);
      if (auto nav = SdlInput::NavOf(e, false)) {
        layout_.Build(engine(), scaler_);
        focus_.Apply(*nav, layout_);
      }
    }
    Frames(1);
  }
  void RunFor(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Frame();
  }
  void TapButton(SdlPads& pads, int button) {
    pads.SetButton(button, true);
    Frame();
    Frame();
    pads.SetButton(button, false);
    Frame();
  }
  std::string FocusedName() const {
    const Button* b = focus_.Focused();
    return b ? b->GetGameObject().Name() : "(none)";
  }
  // SDL, then the game's input on it; the input goes first, before SDL quits.
  SdlPads& StartSdl() {
    input_.reset();
    pads_.reset();
    pads_.emplace();
    input_ = std::make_unique<SdlInput>();
    return *pads_;
  }
  void StopSdl() {
    input_.reset();
    pads_.reset();
  }
  std::optional<SdlPads> pads_;
  std::unique_ptr<SdlInput> input_;
  UiLayout layout_;
  UiFocus focus_;
  CanvasScaler scaler_{1280, 720};
};

TEST_F(VirtualPad, APadPluggedInDuringTheMissionDrivesTheBusAndUnpluggingItPauses) {
  StartMission(0, 30);
  ASSERT_NE(Bus(), nullptr);
  // The window's axes with the player's bindings on them, as the game starts.
  Input::SetAxisMap(DeviceMapping::DesktopAxes());
  ControlBindings::Apply();
  SdlPads& pads = StartSdl();
  ASSERT_TRUE(pads.Ok()) << SDL_GetError();
  Frame();
  EXPECT_FALSE(Input::GamepadConnected());

  ASSERT_GE(pads.Attach(true), 0) << SDL_GetError();
  Frame();
  Frame();
  ASSERT_TRUE(Input::GamepadConnected()) << "plugged in while the game runs, it works at once";

  Transform& bus = Bus()->GetTransform();
  const Vector3 start = bus.Position();
  const Vector3 forward = bus.Forward();
  pads.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull);
  RunFor(3.0);
  EXPECT_GT(Vector3::Dot(bus.Position() - start, forward), 5.0f) << "metres forward on the right trigger";
  EXPECT_GT(Bus()->SpeedKmh(), 10.0f);

  const float heading = HeadingDegrees(bus);
  pads.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, kFull);
  RunFor(1.5);
  EXPECT_GT(Bus()->SteerAngleDegrees(), 0.0f) << "the left stick steers right";
  float turned = HeadingDegrees(bus) - heading;
  if (turned > 180) turned -= 360;
  if (turned < -180) turned += 360;
  EXPECT_GT(std::fabs(turned), 10.0f) << "degrees turned";

  // A second pad plugged in and out while the first drives: the first keeps its trigger.
  SDL_Joystick* driving = pads.Current();
  ASSERT_GE(pads.Attach(true), 0) << SDL_GetError();
  RunFor(0.2);
  pads.Detach();
  ASSERT_EQ(pads.Current(), driving);
  RunFor(0.5);
  EXPECT_FALSE(gameplayUImanager::instance->PausePanel->ActiveSelf()) << "the pad that went did not drive";
  EXPECT_TRUE(Input::GamepadConnected());
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::RightTrigger), 1.0f) << "the trigger still held";
  EXPECT_GT(Input::GetAxis("Vertical"), 0.9f);

  // The driving pad unplugged with another still in: the mission pauses all the same.
  ASSERT_GE(pads.Attach(true), 0) << SDL_GetError();
  SDL_Joystick* spare = pads.Current();
  Frame();
  pads.Use(driving);
  pads.Detach();
  Frame();
  Frame();
  EXPECT_FALSE(Input::GamepadConnected());
  EXPECT_TRUE(gameplayUImanager::instance->PausePanel->ActiveSelf()) << "the pause menu opens";
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  ASSERT_EQ(pads.Current(), spare);
  pads.SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  Frame();
  EXPECT_TRUE(Input::GamepadConnected()) << "the other pad is back once it is used";
  EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::DpadDown));
}

TEST_F(VirtualPad, APadWorksTheMenusAndOpensTheControlsPage) {
  PreferenceStore::SetInt(PrefKeys::PrivacyPolicy, 1);
  RegisterScenes(ContentOptions{});
  ASSERT_TRUE(SceneManager::LoadScene(SceneNames::MainMenu));
  Frames(2);
  SdlPads& pads = StartSdl();
  ASSERT_TRUE(pads.Ok()) << SDL_GetError();
  ASSERT_GE(pads.Attach(true), 0) << SDL_GetError();
  Frame();

  TapButton(pads, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(FocusedName(), ButtonNames::Play) << "the first press shows the focus on the main button";
  TapButton(pads, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_NE(FocusedName(), ButtonNames::Play) << "the d-pad moves it";
  // The right shoulder steps through the buttons in reading order, to CONTROLS.
  for (int i = 0; i < 30 && FocusedName() != ControlsPage::OpenButton; ++i) {
    TapButton(pads, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  }
  ASSERT_EQ(FocusedName(), ControlsPage::OpenButton);
  TapButton(pads, SDL_CONTROLLER_BUTTON_A);
  GameObject* page = GameObject::Find("ControlsPage");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->ActiveInHierarchy()) << "South pressed CONTROLS";

  // On the page a cell takes the pad's next button.
  TapButton(pads, SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(FocusedName(), ButtonNames::Back);
  for (int i = 0; i < 30 && FocusedName() != "ControlPad_Minimap"; ++i) {
    TapButton(pads, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  }
  ASSERT_EQ(FocusedName(), "ControlPad_Minimap");
  TapButton(pads, SDL_CONTROLLER_BUTTON_A);
  TapButton(pads, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(ControlBindings::Saved().Of(DriveAction::Minimap).pad, GamepadButton::DpadDown);
  TapButton(pads, SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(page->ActiveInHierarchy()) << "East goes back";
}

// A plain joystick SDL knows no mapping for; the environment gives one with A on its button 5.
TEST_F(VirtualPad, AMappingFromTheEnvironmentIsUsed) {
  std::string guid;
  {
    SdlPads probe;
    ASSERT_TRUE(probe.Ok()) << SDL_GetError();
    const int index = probe.Attach(false);
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_FALSE(SDL_IsGameController(index)) << "without a mapping it is no pad";
    guid = probe.Guid(index);
  }
  const std::string mapping = guid + ",citybus test stick,a:b5,b:b1,x:b2,y:b3,start:b6,leftx:a0,lefty:a1,"
                                     "lefttrigger:a4,righttrigger:a5,platform:Linux,";
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "citybus_pad_mapping.txt";
  {
    std::ofstream out(file);
    out << mapping << "\n";
  }
  struct Case {
    const char* variable;
    std::string value;
  };
  const Case cases[] = {{"SDL_GAMECONTROLLERCONFIG", mapping}, {"SDL_GAMECONTROLLERCONFIG_FILE", file.string()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    setenv(c.variable, c.value.c_str(), 1);
    {
      SdlPads& pads = StartSdl();
      ASSERT_TRUE(pads.Ok()) << SDL_GetError();
      const int index = pads.Attach(false);
      ASSERT_GE(index, 0) << SDL_GetError();
      EXPECT_TRUE(SDL_IsGameController(index));
      Frame();
      Frame();
      ASSERT_TRUE(Input::GamepadConnected());
      pads.SetButton(0, true);
      Frame();
      EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::South)) << "button 0 is not A here";
      pads.SetButton(0, false);
      pads.SetButton(5, true);
      Frame();
      EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::South)) << "button 5 is A, as the mapping says";
      pads.SetButton(5, false);
      Frame();
      StopSdl();
    }
    unsetenv(c.variable);
  }
  std::filesystem::remove(file);
}

}  // namespace
