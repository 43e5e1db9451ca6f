// What pointers do to the UI model. A press and a release on one button click it; a press on
// a slider that someone listens to drags its value; a press on an on-screen driving control
// holds it (pedals, turn buttons) or steers with it (the wheel turns with the pointer's angle
// round its centre, the stick follows the pointer) until that pointer lets go. Each pointer
// (the mouse, every finger) has its own id, so a thumb on the gas and a finger on the wheel
// work together. A press the UI takes is the UI's alone: the front end keeps it from the
// world (an orbit camera does not turn while a paint slider is dragged).
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "render/logic/CanvasScaler.h"

class Button;
class DriveControl;
class Slider;
class UiLayout;

class UiPointer {
 public:
  static constexpr int kMouse = -1;                  // the mouse's pointer id; fingers use theirs
  static constexpr float kWheelReturnPerSecond = 2.5f;  // a let-go wheel comes back this much a second

  // A pointer went down at `screen` (window pixels) on what `layout` shows. True when the UI
  // took the press: it landed on something that takes the pointer.
  bool Down(int pointer, Vector2 screen, const UiLayout& layout);
  // The pointer moved while down: drags its slider, turns its wheel, moves its stick.
  void Move(int pointer, Vector2 screen);
  // The pointer went up. Clicks the button it pressed when it is let go over the same one.
  // True when the press was the UI's.
  bool Up(int pointer, Vector2 screen, const UiLayout& layout);
  // Lets go of everything (the window lost focus): nothing clicks, controls are released.
  void ReleaseAll();
  // Brings let-go steering wheels back toward straight ahead. Once a frame, real seconds.
  void Tick(float realSeconds);

  // A button some pointer holds down now, or nullptr (drawn pressed).
  Button* Held() const;
  bool Holds(int pointer) const;

 private:
  struct Grab {
    int pointer = kMouse;
    Handle<Button> button;
    Handle<Slider> slider;
    Handle<DriveControl> control;
    ScreenRect rect;        // of what was pressed, when it was pressed
    float lastAngle = 0;    // wheel: the pointer's angle round the centre, degrees, clockwise on screen
  };
  Grab* Find(int pointer);
  void Let(Grab& g);
  std::vector<Grab> grabs_;
  std::vector<Handle<DriveControl>> returning_;  // wheels coming back to centre
};
