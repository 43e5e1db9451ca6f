// The first scene of the app: the title, and the splash loader with its bar and percentage.
#pragma once

#include <string>

class SceneBuild;

namespace SplashScene {
void Build(SceneBuild& build, const std::string& firstScene);
}  // namespace SplashScene
