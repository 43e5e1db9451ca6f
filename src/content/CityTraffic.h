// The traffic of the mission city, which the free drive and the missions share: the city's
// streets as traffic lanes, the cars, and the scene object that drives them. Its numbers and
// the cars' colours are the "traffic" and "carColors" of free_drive.json (FreeDriveData).
#pragma once

#include <vector>

#include "content/CityLayout.h"
#include "content/FreeDriveData.h"
#include "freedrive/TrafficNetwork.h"
#include "platform/Template.h"

class GameObject;
class TrafficManager;

namespace CityTraffic {

// The city's streets as traffic lanes for cars `carLengthM` long: one lane each way on every
// street, a crossing at every intersection, a car waiting at a stop line short of the zebra.
TrafficNetwork Network(const CityLayout& city, float carLengthM);

// One car template per colour: a kinematic box body tagged "Vehicle", on the vehicle layer.
std::vector<Template> CarTemplates(const FreeDriveData& data);

// The scene's "Traffic" object, inactive until something switches it on, driving the city's
// lanes with `data`'s numbers; `view` is the player's camera.
TrafficManager& Make(const CityLayout& city, const FreeDriveData& data, GameObject& view);

}  // namespace CityTraffic
