// The main menu's controls page (ControlsMenu): a canvas above the menu, hidden until the
// settings' CONTROLS button opens it.
#pragma once

class ControlsMenu;

namespace ControlsPage {
// Object names of each action's two cells: "ControlKey_Throttle", "ControlPad_Throttle".
inline constexpr const char* KeyCellPrefix = "ControlKey_";
inline constexpr const char* PadCellPrefix = "ControlPad_";
inline constexpr const char* DefaultsButton = "ControlsDefaults";
inline constexpr const char* OpenButton = "ControlsButton";  // in the settings

// Builds the page in the scene being built, closed.
ControlsMenu& Build();
}  // namespace ControlsPage
