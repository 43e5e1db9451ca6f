// Registers every scene of the game with the scene manager.
#pragma once

#include <string>

struct ContentOptions {
  std::string firstScene = "MainMenu";  // what the splash loads
  std::string promoBase;  // --promo-base: where the promotions fetch their descriptors; empty: the data file's
};

// Scene names of the build.
namespace SceneNames {
inline constexpr const char* Splash = "Splash";
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* Garage = "Garage";
inline constexpr const char* LevelSelection = "LevelSelection";
inline constexpr const char* Gameplay = "Gameplay";
}  // namespace SceneNames

void RegisterScenes(const ContentOptions& options);
