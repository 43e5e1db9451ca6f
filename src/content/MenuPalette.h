// The colours the menu screens share (main menu, controls page, mission map, garage), so a
// button of one kind looks the same on every screen.
#pragma once

#include "platform/Math.h"

namespace MenuPalette {

inline constexpr Color kYellow{0.98f, 0.74f, 0.16f, 1.0f};  // titles, the chosen choice, the main button
inline constexpr Color kInk{0.12f, 0.12f, 0.16f, 1.0f};     // a label on yellow
inline constexpr Color kGreen{0.22f, 0.66f, 0.34f, 1.0f};   // a button that goes on: accept, buy, play
inline constexpr Color kSlate{0.32f, 0.36f, 0.46f, 1.0f};   // every other button, and headers
inline constexpr Color kDialogBox{0.1f, 0.12f, 0.18f, 0.97f};  // a dialog's box over a dimmed screen

}  // namespace MenuPalette
