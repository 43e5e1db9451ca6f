// The "LevelSelection" scene: the mission map, five district pages of three missions each from
// mission_map.json, with page arrows, PLAY and the way back to the garage.
#pragma once

struct MissionMapData;
class MissionsManager;
class SceneBuild;

namespace LevelSelectionScene {

void Build(SceneBuild& build);
// Builds the map from `map` (already checked) in the scene being built; returns its manager.
MissionsManager& BuildMap(const MissionMapData& map);

}  // namespace LevelSelectionScene
