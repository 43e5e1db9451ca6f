// The engine-owned input system (Order 100, the input phase of the frame): turns what was
// fed since the last frame into this frame's readable state, works out the one-frame edges,
// eases the key axes, and hands a pointer press to the object under the pointer.
#pragma once

#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Handle.h"
#include "platform/input/Input.h"

class Behaviour;

class InputSystem final : public EngineSystem {
 public:
  InputSystem();
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  int Order() const override { return 100; }
  void ProcessInput() override;

  // The running engine's input system, made on first use.
  static InputSystem& Get();

  // ---- this frame (Input reads these) ----
  const InputState& State() const { return current_; }
  bool KeyDown(KeyCode k) const { return keysDown_.test(static_cast<size_t>(k)); }
  bool KeyUp(KeyCode k) const { return keysUp_.test(static_cast<size_t>(k)); }
  bool AnyKeyDown() const { return keysDown_.any(); }
  bool ButtonDown(int b) const { return buttonsDown_[static_cast<size_t>(b)]; }
  bool ButtonUp(int b) const { return buttonsUp_[static_cast<size_t>(b)]; }
  bool PadDown(GamepadButton b) const { return padDown_.test(static_cast<size_t>(b)); }
  bool PadUp(GamepadButton b) const { return padUp_.test(static_cast<size_t>(b)); }
  float Axis(std::string_view name, bool eased);
  bool PadLostInUse() const { return padLostInUse_; }

  // ---- fed since the last frame (InputFeed writes these) ----
  void FeedKey(KeyCode k, bool down);
  void FeedButton(int b, bool down);
  void FeedPointer(Vector2 position);
  void FeedScroll(float notches);
  void FeedPadConnected(bool connected);
  void FeedPadButton(GamepadButton b, bool down);
  void FeedPadAxis(GamepadAxis a, float value);
  void FeedReleaseAll();

  void SetPicker(Input::PointerPicker picker) { picker_ = std::move(picker); }
  void SetAxes(std::vector<AxisBinding> axes);
  const std::vector<AxisBinding>& Axes() const { return axes_; }

 private:
  void DeliverPointerPress();

  InputState pending_;   // the devices as last fed
  InputState current_;   // this frame
  std::bitset<kKeyCount> keyPressed_;  // went down at some point since the last frame
  std::array<bool, kPointerButtonCount> buttonPressed_{};
  std::bitset<kGamepadButtonCount> padPressed_;
  bool hasPointer_ = false;
  bool padInUse_ = false;      // the pad moved more recently than a key went down
  bool padLostInUse_ = false;  // this frame

  std::bitset<kKeyCount> keysDown_, keysUp_;
  std::array<bool, kPointerButtonCount> buttonsDown_{}, buttonsUp_{};
  std::bitset<kGamepadButtonCount> padDown_, padUp_;

  std::vector<AxisBinding> axes_;
  std::vector<float> eased_;  // per axis, its key sources after easing
  std::vector<std::string> reportedUnknown_;
  Input::PointerPicker picker_;
  std::vector<Handle<Behaviour>> pressed_;  // reused, so a press does not allocate
};
