/*
 * Turns SDL window events into calls on InputFeed, the engine's input. Feed takes each event: keys
 * and pad codes go through DeviceMapping, pointer events become window pixels, and controller
 * events also open, close and mark pads. The constructor picks up pads already plugged in, and the
 * device events track later changes. lastUsed_ and reported_ together decide when the engine hears
 * that its one pad came or went.
 */
#include "render/SdlInput.h"

#include <SDL.h>

#include <cstdlib>

#include "game/ControlBindings.h"
#include "platform/Debug.h"
#include "platform/input/Input.h"
#include "render/logic/DeviceMapping.h"

// The mapping tables use USB HID usages and the standard controller layout; SDL's codes are
// the same numbers.
static_assert(static_cast<int>(HidKey::A) == SDL_SCANCODE_A && static_cast<int>(HidKey::W) == SDL_SCANCODE_W);
static_assert(static_cast<int>(HidKey::Return) == SDL_SCANCODE_RETURN &&
              static_cast<int>(HidKey::Escape) == SDL_SCANCODE_ESCAPE);
static_assert(static_cast<int>(HidKey::Space) == SDL_SCANCODE_SPACE && static_cast<int>(HidKey::F11) == SDL_SCANCODE_F11);
static_assert(static_cast<int>(HidKey::Up) == SDL_SCANCODE_UP && static_cast<int>(HidKey::Left) == SDL_SCANCODE_LEFT &&
              static_cast<int>(HidKey::KeypadEnter) == SDL_SCANCODE_KP_ENTER);
static_assert(SDL_SCANCODE_Z == 29 && SDL_SCANCODE_1 == 30 && SDL_SCANCODE_0 == 39 && SDL_SCANCODE_BACKSPACE == 42 &&
              SDL_SCANCODE_SLASH == 56 && SDL_SCANCODE_F1 == 58 && SDL_SCANCODE_F12 == 69 &&
              SDL_SCANCODE_INSERT == 73 && SDL_SCANCODE_PAGEDOWN == 78 && SDL_SCANCODE_LCTRL == 224 &&
              SDL_SCANCODE_RALT == 230);
static_assert(static_cast<int>(PadCode::RightStick) == SDL_CONTROLLER_BUTTON_RIGHTSTICK);
static_assert(static_cast<int>(PadCode::South) == SDL_CONTROLLER_BUTTON_A &&
              static_cast<int>(PadCode::Start) == SDL_CONTROLLER_BUTTON_START &&
              static_cast<int>(PadCode::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(PadAxisCode::LeftY) == SDL_CONTROLLER_AXIS_LEFTY &&
              static_cast<int>(PadAxisCode::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

SdlInput::SdlInput() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i)) OpenController(i);
  }
}

SdlInput::~SdlInput() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
}

void SdlInput::OpenController(int deviceIndex) {
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    Debug::LogError(std::string("input: cannot open the game controller: ") + SDL_GetError());
    return;
  }
  // The device index is just a place in SDL's current list and shifts as pads come and go; the
  // instance id stays with the pad, so duplicates are matched by it.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  for (SDL_GameController* p : pads_) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id) {
      // SDL counts opens of one device, so this close gives back the second open and the handle in
      // pads_ stays valid.
      SDL_GameControllerClose(pad);  // the start-up scan and the added event name the same pad
      return;
    }
  }
  pads_.push_back(pad);
  Debug::Log(std::string("input: game controller ") + SDL_GameControllerName(pad));
  InputFeed::PadConnected(true);
  reported_ = true;
}

void SdlInput::CloseController(int instanceId) {
  const size_t before = pads_.size();
  std::erase_if(pads_, [instanceId](SDL_GameController* p) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != instanceId) return false;
    SDL_GameControllerClose(p);
    return true;
  });
  if (pads_.size() == before) return;  // not a pad the game opened
  Debug::Log("input: a game controller went away");
  // The pad that drove (or the last one) gone: the game hears of it, and what it held goes up.
  // Another pad still plugged in comes back as soon as it is used.
  if (pads_.empty() || instanceId == lastUsed_) {
    // With pads 3 and 5 open and 3 used last, losing 3 reports a disconnect and clears reported_;
    // the next button on 5 goes through Used and connects again.
    InputFeed::PadConnected(false);
    reported_ = false;
  }
}

void SdlInput::Used(int instanceId) {
  lastUsed_ = instanceId;
  if (!reported_) {
    InputFeed::PadConnected(true);
    reported_ = true;
  }
}

std::optional<UiNav> SdlInput::NavOf(const SDL_Event& e, bool driving) {
  if (e.type == SDL_KEYDOWN && !e.key.repeat) {
    if (auto key = DeviceMapping::KeyFor(e.key.keysym.scancode)) return DeviceMapping::NavForKey(*key, driving);
  } else if (e.type == SDL_CONTROLLERBUTTONDOWN) {
    auto button = DeviceMapping::ButtonFor(e.cbutton.button);
    // Keys get the driving flag inside NavForKey; for pads the check is made here, against the
    // player's saved bindings.
    if (!button || (driving && ControlBindings::Saved().PadHolder(*button))) return std::nullopt;
    return DeviceMapping::NavForPad(*button);
  }
  return std::nullopt;
}

void SdlInput::ReleaseAll() {
  // Forgetting the finger means that a touch still on the screen is ignored until a new finger
  // goes down.
  finger_ = -1;
  InputFeed::ReleaseAll();
}

void SdlInput::Feed(const SDL_Event& e, int windowWidth, int windowHeight, bool uiTookPointer) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) break;
      if (auto key = DeviceMapping::KeyFor(e.key.keysym.scancode)) InputFeed::Key(*key, e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
      InputFeed::PointerMovedTo({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                         : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (button < 0) break;
      // The position goes in first, so the press or release lands where it happened, not at the
      // last motion.
      InputFeed::PointerMovedTo({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      if (!uiTookPointer) InputFeed::PointerButton(button, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.type == SDL_FINGERDOWN && finger_ < 0) finger_ = static_cast<long long>(e.tfinger.fingerId);
      // A second finger is dropped here, and does not take over when the first lifts: finger_ is
      // then -1 until the next finger goes down.
      if (static_cast<long long>(e.tfinger.fingerId) != finger_) break;
      // SDL gives finger positions as fractions of the window: 0.5 across a 1280 pixel window
      // becomes 640.
      InputFeed::PointerMovedTo({e.tfinger.x * static_cast<float>(windowWidth), e.tfinger.y * static_cast<float>(windowHeight)});
      if (e.type != SDL_FINGERMOTION && !uiTookPointer) InputFeed::PointerButton(0, e.type == SDL_FINGERDOWN);
      if (e.type == SDL_FINGERUP) finger_ = -1;
      break;
    }
    case SDL_MOUSEWHEEL:
      InputFeed::Scroll(e.wheel.preciseY);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // For an added pad SDL's which is a device index, but for a removed one it is the instance
      // id, hence the two different parameters.
      OpenController(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Used comes before the button, so a pad that reconnects is known to the engine before its
      // press arrives. A release does not count as use.
      if (e.type == SDL_CONTROLLERBUTTONDOWN) Used(e.cbutton.which);
      if (auto b = DeviceMapping::ButtonFor(e.cbutton.button)) InputFeed::PadButton(*b, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      // Small movements still reach the engine below, but a drifting stick must not make its pad
      // the one used last.
      if (std::abs(static_cast<int>(e.caxis.value)) > kUsedAxis) Used(e.caxis.which);
      if (auto a = DeviceMapping::AxisFor(e.caxis.axis)) InputFeed::PadAxis(*a, DeviceMapping::AxisValue(*a, e.caxis.value));
      break;
    default:
      break;
  }
}
