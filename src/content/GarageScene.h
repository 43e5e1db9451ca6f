// The "Garage" scene: a workshop hall with the bus on show on its turntable, the orbiting
// camera kept out of the pillars and shelves, and the garage screen (the bus's name, stat bars,
// price, arrows, buy and select, the balance, the back button) with its paint shop; the
// designer values come from BusCatalog (buses.json) and GarageLayout (garage.json).
#pragma once

class SceneBuild;

namespace GarageScene {

void Build(SceneBuild& build);

}  // namespace GarageScene
