// The "MainMenu" scene: a street at dusk with the game's title, PLAY, the balance, the settings
// (sound, graphics, traffic, free drive), the links, the privacy consent and the rate-us dialog.
#pragma once

class SceneBuild;

namespace MainMenuScene {

inline constexpr const char* FreeDriveScene = "FreeDrive";

void Build(SceneBuild& build);

}  // namespace MainMenuScene
