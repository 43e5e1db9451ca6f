// The garage hall as designer data (garage.json): the room and the boxes the orbiting camera
// keeps out of, where the bus on show stands, the camera's settings, and each bus's material
// names and trim colour, one per bus of buses.json in its order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

struct GarageObstacle {
  std::string name;
  Vector3 position;  // centre, metres [-500, 500] each
  Vector3 size;      // full edge lengths, metres [0.05, 500] each
};

struct GarageCameraSettings {
  Vector3 lookAt{0, 1.6f, 0};     // the point orbited, metres [-100, 100] each
  float startPitchDegrees = 14;   // degrees [yMinLimit, yMaxLimit]
  float startYawDegrees = 215;    // degrees [-360, 360]
  float distance = 15;            // metres [distanceMin, distanceMax]
  float xSpeed = 120, ySpeed = 120;            // drag: xSpeed x 0.02 degrees per unit of pointer axis [0, 1000]
  float yMinLimit = -20, yMaxLimit = 80;       // degrees [-89, 89], min < max
  float distanceMin = 0.5f, distanceMax = 15;  // metres [0.1, 200], min <= max
  float smoothTime = 2;                        // easing of glide and circling, per second [0.01, 100]
  float autoDegreesPerSecond = 18;             // circling while left alone [0, 360]
  float maxGlideDegreesPerSecond = 120;        // fastest glide after a drag [0, 720]
  bool isAutomated = true;
};

struct GarageLayout {
  static constexpr std::string_view FileName = "garage.json";

  Vector3 spawnPosition;       // where the bus on show stands, metres [-500, 500] each
  float spawnYawDegrees = 0;   // degrees [-360, 360]
  GarageCameraSettings camera;
  float roomWidth = 64, roomDepth = 64;  // metres [10, 1000]
  float roomHeight = 14;                 // metres [4, 200]
  std::vector<GarageObstacle> obstacles;
  // One entry per bus each, in the order of buses.json.
  std::vector<std::string> bodyMaterials, glassMaterials, neonMaterials;
  std::vector<Color> trimColors;

  // Parses and checks garage.json for `busCount` buses: every per-bus list exactly that long,
  // the camera's limits in order (distanceMin <= distance <= distanceMax, yMinLimit <=
  // startPitchDegrees <= yMaxLimit, yMinLimit < yMaxLimit), sizes above 0, no unknown field. On error nullopt, and
  // `error` names the file, the field and what is wrong.
  static std::optional<GarageLayout> Parse(std::string_view json, std::string_view fileName, int busCount,
                                           std::string& error);
  // The embedded garage.json for `busCount` buses; nullopt and one error line when it is
  // missing or bad.
  static std::optional<GarageLayout> Load(int busCount);
};
