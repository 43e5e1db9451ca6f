/*
 * Gives each key and pad button the label a player reads, by using its enum value as an index into
 * a constant table.
 */
#include "platform/input/InputTypes.h"

#include <array>

namespace {

// The order must follow KeyCode entry for entry: Space is 8, and entry 8 is "SPACE". The assert
// below sees a table that is too short, but not two swapped labels.
constexpr std::array<const char*, kKeyCount> kKeyNames = {
    "UP", "DOWN", "LEFT", "RIGHT", "W", "A", "S", "D", "SPACE", "H", "C", "ESC", "ENTER", "F11", "TAB", "R", "M",
    "B", "E", "F", "G", "I", "J", "K", "L", "N", "O", "P", "Q", "T", "U", "V", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F12",
    "BACKSPACE", "-", "=", "[", "]", "\\", ";", "'", "`", ",", ".", "/", "INSERT", "DELETE", "HOME", "END",
    "PAGE UP", "PAGE DOWN", "LEFT SHIFT", "RIGHT SHIFT", "LEFT CTRL", "RIGHT CTRL", "LEFT ALT", "RIGHT ALT",
};

constexpr std::array<const char*, kGamepadButtonCount> kPadNames = {
    "A", "B", "X", "Y", "LB", "RB", "BACK", "START", "D-PAD UP", "D-PAD DOWN", "D-PAD LEFT", "D-PAD RIGHT",
    "LEFT STICK", "RIGHT STICK",
};

// Every key and button has its name: the last one is filled.
static_assert(kKeyNames.back() != nullptr && kPadNames.back() != nullptr);

}  // namespace

const char* KeyName(KeyCode key) {
  // A negative code becomes a huge size_t, so the upper bound alone turns it away.
  const auto i = static_cast<size_t>(key);
  return i < kKeyNames.size() && kKeyNames[i] ? kKeyNames[i] : "?";
}

const char* GamepadButtonName(GamepadButton button) {
  const auto i = static_cast<size_t>(button);
  return i < kPadNames.size() && kPadNames[i] ? kPadNames[i] : "?";
}
