// The names of the game's scenes, as the scene list registers them and the screens load them.
#pragma once

namespace SceneNames {
inline constexpr const char* Splash = "Splash";
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* Garage = "Garage";
inline constexpr const char* LevelSelection = "LevelSelection";
inline constexpr const char* Gameplay = "Gameplay";
inline constexpr const char* FreeDrive = "FreeDrive";
}  // namespace SceneNames
