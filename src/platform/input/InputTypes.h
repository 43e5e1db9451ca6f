// The devices' buttons and axes the game reads, and one frame of their state.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>

#include "platform/Math.h"

// The keys of a keyboard the game knows. A front end maps its own key codes onto these. The
// numbers are saved (a player's key bindings): new keys go at the end, before Count.
enum class KeyCode {
  UpArrow, DownArrow, LeftArrow, RightArrow, W, A, S, D, Space, H, C, Escape, Enter, F11, Tab, R, M,
  B, E, F, G, I, J, K, L, N, O, P, Q, T, U, V, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F12,
  Backspace, Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, BackQuote, Comma,
  Period, Slash, Insert, Delete, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  Count
};

// A standard gamepad; South is the bottom face button (A on most pads). Saved like KeyCode:
// new buttons go at the end.
enum class GamepadButton {
  South, East, West, North, LeftShoulder, RightShoulder, Back, Start, DpadUp, DpadDown, DpadLeft, DpadRight,
  LeftStick, RightStick, Count
};

// Sticks read [-1, 1] with right and up positive; triggers read [0, 1].
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

inline constexpr size_t kKeyCount = static_cast<size_t>(KeyCode::Count);
inline constexpr size_t kGamepadButtonCount = static_cast<size_t>(GamepadButton::Count);
inline constexpr size_t kGamepadAxisCount = static_cast<size_t>(GamepadAxis::Count);
inline constexpr int kPointerButtonCount = 3;  // 0 primary (or the first touch), 1 secondary, 2 middle

// What a player reads on a key cap or a pad ("UP", "SPACE", "Q"; "A", "LB", "START"); "?" for
// a value outside the enum.
const char* KeyName(KeyCode key);
const char* GamepadButtonName(GamepadButton button);

// What the devices held over one frame. Pointer positions are window pixels from the
// top-left corner, y down, as window systems give them.
struct InputState {
  std::bitset<kKeyCount> keys;
  std::array<bool, kPointerButtonCount> pointerButtons{};
  Vector2 pointerPosition;
  Vector2 pointerDelta;  // pixels moved during the frame, y down
  float scroll = 0;      // wheel notches during the frame, forward (away from the player) positive
  bool gamepadConnected = false;
  std::bitset<kGamepadButtonCount> gamepadButtons;
  std::array<float, kGamepadAxisCount> gamepadAxes{};

  // A code outside the enum (a bad cast in a front end or an axis table) reads up / 0.
  bool Key(KeyCode k) const {
    const auto i = static_cast<size_t>(k);
    return i < kKeyCount && keys.test(i);
  }
  bool Button(GamepadButton b) const {
    const auto i = static_cast<size_t>(b);
    return i < kGamepadButtonCount && gamepadButtons.test(i);
  }
  float Axis(GamepadAxis a) const {
    const auto i = static_cast<size_t>(a);
    return i < kGamepadAxisCount ? gamepadAxes[i] : 0.0f;
  }
};
