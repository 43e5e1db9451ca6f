// The buses as designer data (buses.json), in the one vehicle order that the garage, the saved
// keys and the missions share: the garage's name, price and stat bars, and the driving numbers
// of each bus.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vehicle/VehicleController.h"

struct BusModel {
  std::string name;
  int price = 0;          // XP [Limit: >= 0]
  int speed = 0;          // the garage's bars, 0..100
  int acceleration = 0;
  int handle = 0;
  int grip = 0;
  VehicleTuning drive;      // mass, top speed, forces, steering, wheelbase
  float lengthM = 12.0f;  // body size
  float widthM = 2.55f;
  float heightM = 3.1f;
};

class BusCatalog {
 public:
  // Parses and checks buses.json: at least one bus, every field present and in range. On error
  // returns nullopt and `error` names the file, the field and what is wrong.
  static std::optional<std::vector<BusModel>> Parse(std::string_view json, std::string_view fileName,
                                                   std::string& error);
  // The embedded buses.json, parsed once; an error line and an empty list when it is bad.
  static const std::vector<BusModel>& Buses();
};
