// Feeds the window's keyboard, mouse, touch and game controllers into the engine's input
// (InputFeed), through the key and pad tables of DeviceMapping.
#pragma once

#include <vector>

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
  // Everything up: the window lost focus, so keys released elsewhere are not held forever.
  void ReleaseAll();

 private:
  void OpenController(int deviceIndex);
  void CloseController(int instanceId);
  std::vector<SDL_GameController*> pads_;
  long long finger_ = -1;  // the touch that acts as the pointer, or -1
};
