// The "Garage" scene: a workshop hall with the bus on show on its turntable, the orbiting
// camera kept out of the pillars and shelves, and the garage screen (the bus's name, stat bars,
// price, arrows, buy and select, the balance, the back button) with its paint shop; the
// designer values come from buses.json (names, prices, stats, sizes) and garage.json.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

class SceneBuild;

// What the garage reads of one bus of buses.json.
struct GarageBus {
  std::string name;
  int price = 0;  // XP [>= 0]
  float speed = 0, acceleration = 0, handle = 0, grip = 0;  // stat bars [0, 100]
  float lengthM = 12, widthM = 2.55f, heightM = 3.1f;       // body size, metres
  float wheelbaseM = 6.0f;                                  // where the wheels stand, as when driven
};

struct GarageObstacle {
  std::string name;
  Vector3 position;  // centre, metres
  Vector3 size;      // full edge lengths, metres [> 0 each]
};

struct GarageCameraSettings {
  Vector3 lookAt{0, 1.6f, 0};  // the point orbited, metres
  float startPitchDegrees = 14, startYawDegrees = 215;
  float distance = 15;  // metres [distanceMin, distanceMax]
  float xSpeed = 120, ySpeed = 120;
  float yMinLimit = -20, yMaxLimit = 80;  // degrees, min < max
  float distanceMin = 0.5f, distanceMax = 15;  // metres, 0 < min <= max
  float smoothTime = 2;  // per second [> 0]
  bool isAutomated = true;
};

struct GarageData {
  std::vector<GarageBus> buses;  // the vehicle list, in the order every screen shares
  Vector3 spawnPosition;
  float spawnYawDegrees = 0;
  GarageCameraSettings camera;
  float roomWidth = 64, roomDepth = 64, roomHeight = 14;  // metres
  std::vector<GarageObstacle> obstacles;
  // One entry per bus each.
  std::vector<std::string> bodyMaterials, glassMaterials, neonMaterials;
  std::vector<Color> trimColors;
};

namespace GarageContent {

inline constexpr std::string_view BusesFile = "buses.json";
inline constexpr std::string_view GarageFile = "garage.json";

// The garage's reading of buses.json: at least one bus, each with a name, a price of 0 or
// more and four stats from 0 to 100 (fields other screens use are left to them). On error
// nullopt, and `error` names the file, the field and what is wrong.
std::optional<std::vector<GarageBus>> ParseBuses(std::string_view json, std::string_view fileName,
                                                 std::string& error);
// garage.json for `busCount` buses: every per-bus list exactly that long, the camera's limits
// in order (0 < distanceMin <= distance <= distanceMax, yMinLimit < yMaxLimit), sizes above 0.
// The result's `buses` is left empty.
std::optional<GarageData> ParseGarage(std::string_view json, std::string_view fileName, int busCount,
                                      std::string& error);
// Both embedded files; nullopt and one error line when either is missing or bad.
std::optional<GarageData> Load();

}  // namespace GarageContent

namespace GarageScene {

void Build(SceneBuild& build);
// Builds the garage from `data` (already checked) into the scene being built.
void BuildGarage(const GarageData& data);

}  // namespace GarageScene
