// What the player does, read by the scripts (Input) and pushed in by whoever owns the devices
// (InputFeed): the desktop front end each frame, tests and the autopilot in headless runs.
// Fed state becomes readable in the input phase of the next frame (InputSystem); until then
// scripts read the previous frame. Every call needs a running engine.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/input/AxisMap.h"
#include "platform/input/InputTypes.h"

class GameObject;

class Input {
 public:
  // ---- axes (AxisMap) ----
  // The named axis this frame, eased for keys. An unknown name reads 0 and logs one error
  // line the first time it is asked for.
  static float GetAxis(std::string_view name);
  // The same without easing: keys read -1, 0 or 1.
  static float GetAxisRaw(std::string_view name);

  // ---- keys ----
  static bool GetKey(KeyCode key);      // held this frame
  static bool GetKeyDown(KeyCode key);  // went down this frame (one frame only)
  static bool GetKeyUp(KeyCode key);    // went up this frame (one frame only)
  static bool AnyKeyDown();

  // ---- pointer: mouse, or the first touch ----
  // Button 0 primary, 1 secondary, 2 middle; any other index reads false.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Window pixels from the top-left corner, y down.
  static Vector2 MousePosition();

  // ---- gamepad ----
  static bool GamepadConnected();
  // Raw value, no dead zone: sticks [-1, 1] up and right positive, triggers [0, 1]; 0 when
  // no pad is connected.
  static float GetGamepadAxis(GamepadAxis axis);
  static bool GetGamepadButton(GamepadButton button);
  static bool GetGamepadButtonDown(GamepadButton button);
  static bool GetGamepadButtonUp(GamepadButton button);
  // The pad went away this frame (its last one unplugged) while it was the device used last:
  // a button or a stick past half moved more recently than any key went down. One frame only.
  static bool GamepadLostInUse();

  // ---- configuration ----
  // Finds the object under a screen point (window pixels, y down), or null. The physics or
  // the front end sets it once a camera can cast rays; without one, presses reach no object.
  using PointerPicker = std::function<GameObject*(Vector2 screenPosition)>;
  static void SetPointerPicker(PointerPicker picker);
  // Replaces the axis table (AxisMap::Default() to start with); eased values start from 0.
  static void SetAxisMap(std::vector<AxisBinding> axes);
  static const std::vector<AxisBinding>& GetAxisMap();
};

// Pushes raw device state in. Between two frames any number of calls may arrive; a press
// and release that both fall between frames still reads as down on one frame and up on the
// next, so no tap is lost.
class InputFeed {
 public:
  static void Key(KeyCode key, bool down);
  static void PointerButton(int button, bool down);  // 0..2; other indices are ignored
  // Where the pointer is now, window pixels, y down. The moves between frames make the
  // "Mouse X" and "Mouse Y" motion; the first position ever fed makes no motion.
  static void PointerMovedTo(Vector2 position);
  static void Scroll(float notches);  // forward positive; adds up until the next frame
  static void PadConnected(bool connected);  // a disconnect also releases the pad's buttons and axes
  static void PadButton(GamepadButton button, bool down);
  static void PadAxis(GamepadAxis axis, float value);  // clamped to the axis' range
  // Everything up, sticks centred (the window lost focus, a test ends a step).
  static void ReleaseAll();
};
