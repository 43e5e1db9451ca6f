// The "Gameplay" scene: the mission city, the run controller with every bus and mission
// template, the chase camera, and the driving HUD with its pause, completion, failure and
// briefing panels, progress ring, kill counter, compass and on-screen controls.
#pragma once

class SceneBuild;

namespace GameplayScene {
void Build(SceneBuild& build);
}
