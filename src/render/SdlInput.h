// Feeds the window's keyboard, mouse, touch and game controllers into the engine's input
// (InputFeed), through the key and pad tables of DeviceMapping. Pads plugged in while the game
// runs are opened at once; SDL reads extra controller mappings from the environment
// (SDL_GAMECONTROLLERCONFIG, SDL_GAMECONTROLLERCONFIG_FILE) when it starts. The engine sees one
// pad: all of them together. Unplugging the pad used last (or the last pad) disconnects it,
// so the game can pause; another still plugged in reconnects when it is used.
#pragma once

#include <optional>
#include <vector>

#include "render/logic/UiFocus.h"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

class SdlInput {
 public:
  SdlInput();
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Hands one window event to the input; events that are not input are ignored. The first
  // finger on a touch screen is the pointer; `windowWidth` and `windowHeight` place it. With
  // `uiTookPointer` a press or release the UI took moves the pointer but is not pressed.
  void Feed(const SDL_Event& event, int windowWidth, int windowHeight, bool uiTookPointer = false);
  // The menu command of a key or pad button going down, if it is one (DeviceMapping's menu
  // keys). `driving`: driving controls are on screen, so keys that drive and pad buttons the
  // player bound to driving actions keep to driving.
  static std::optional<UiNav> NavOf(const SDL_Event& event, bool driving);
  // Everything up: the window lost focus, so keys released elsewhere are not held forever.
  void ReleaseAll();

 private:
  void OpenController(int deviceIndex);
  void CloseController(int instanceId);
  // A pad pressed a button or moved an axis past kUsedAxis: it drives now.
  void Used(int instanceId);
  static constexpr int kUsedAxis = 16384;  // half of a stick's or trigger's travel
  std::vector<SDL_GameController*> pads_;
  int lastUsed_ = -1;      // joystick instance id of the pad used last, or -1
  bool reported_ = false;  // the engine's input has a pad connected
  long long finger_ = -1;  // the touch that acts as the pointer, or -1
};
