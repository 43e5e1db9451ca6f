// Builds the mission city into the scene being built: ground, roads with lane markings,
// sidewalks, buildings, parks with their forests, the walkable surface for the navigation
// mesh (sidewalks, crossings and every stop's bay where the bus halts) and the sun. The
// gameplay scene and the free-drive scene share it.
#pragma once

#include <memory>

#include "content/CityLayout.h"
#include "content/MissionCatalog.h"

class SceneBuild;

namespace CityBuilder {

// The city and missions of the embedded city.json and missions.json, read and checked once.
// A bad file gives one error line (file, field, what is wrong) and then a default city and no
// missions.
const CityLayout& City();
const MissionCatalogData& Missions();

// Adds the city's objects and the navigation mesh build to `build` (as load slices).
void Build(SceneBuild& build);

// Starts building the city's navigation mesh behind the running scene (the menus), a few tiles
// a frame, so the first mission's load finds it built, or has only the rest to build. Nothing
// new starts when it is built or being built already. The first call of a run gathers the geometry
// (about a millisecond); later ones only compare it.
void BuildNavMeshAhead();
// Its share of a load frame (SceneBuild::AddStep): more for the first call of a run.
float BuildNavMeshAheadCost();

}  // namespace CityBuilder
