// A plain screen for a scene whose content is still to come: its name, buttons to the other
// scenes (through its loader) and the loading panel.
#pragma once

#include <string>

class SceneBuild;

namespace PlaceholderScene {
void Build(SceneBuild& build, const std::string& sceneName);
}  // namespace PlaceholderScene
