// The "FreeDrive" scene: the mission city with no mission, the saved bus made by
// PlayerCarSpawner on a street lane, and, when "Traffic" is 1, cars driving the lanes; the
// chase camera, the on-screen controls and a pause menu that leads back. Designer values:
// FreeDriveData (free_drive.json: where the bus starts, how the traffic drives, the cars'
// colours).
#pragma once

class SceneBuild;

namespace FreeDriveScene {

void Build(SceneBuild& build);

}  // namespace FreeDriveScene
