// The buses as designer data (buses.json), in the one vehicle order that the garage, the saved
// keys and the missions share: the garage's name, price and stat bars, and the driving numbers
// and body size of each bus. The one reader of buses.json, so every screen accepts the same file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vehicle/VehicleController.h"

struct BusModel {
  std::string name;
  int price = 0;          // XP [Limit: >= 0]
  int speed = 0;          // the garage's bars [0, 100]
  int acceleration = 0;
  int handle = 0;
  int grip = 0;           // also the tyres' grip, see drive.grip
  VehicleTuning drive;    // mass, top speed, forces, steering, wheelbase (metres, [3, lengthM - 1])
  float lengthM = 12.0f;  // body size, metres [6, 20]
  float widthM = 2.55f;   // [1.8, 3]
  float heightM = 3.1f;   // [2, 4.5]
};

class BusCatalog {
 public:
  static constexpr std::string_view FileName = "buses.json";

  // Parses and checks buses.json: at least one bus, every field present and in range, the
  // wheelbase at least 1 m shorter than the body, no unknown field. On error returns nullopt
  // and `error` names the file, the field and what is wrong.
  static std::optional<std::vector<BusModel>> Parse(std::string_view json, std::string_view fileName,
                                                   std::string& error);
  // The embedded buses.json, parsed once; an error line and an empty list when it is bad.
  static const std::vector<BusModel>& Buses();
};
