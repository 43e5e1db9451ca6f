// The templates the mission run creates: one drivable bus per entry of buses.json and one
// mission per entry of missions.json, with their bus stops, passengers, zones, props and
// pedestrians placed in the mission city.
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/Template.h"

struct BusModel;
struct MissionPlan;

namespace GameplayTemplates {

// Navigation areas: pedestrians keep to the sidewalks, passengers may step into a stop's bay.
inline constexpr int kSidewalkAreaMask = 1 << 0;
inline constexpr int kAllAreasMask = -1;

Template Bus(const BusModel& design, int index);
std::vector<Template> Buses();
Template Mission(const MissionPlan& plan, int index);
std::vector<Template> Missions();
// A pedestrian that wanders the sidewalks and dies under a bus.
Template Pedestrian();
// Somewhere on a sidewalk of the mission city, where the missions put their pedestrians,
// drawn with the game's seeded random numbers.
Vector3 SidewalkPoint();

}  // namespace GameplayTemplates
