/*
 * Maps layer numbers to names and back by linear scans of one table, so both directions stay in
 * step.
 */
#include "platform/physics/Layers.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<int, std::string_view>, 5> kNames{{
    {Layers::kDefault, "Default"},
    {Layers::kIgnoreRaycast, "Ignore Raycast"},
    {Layers::kBuildings, "Buildings"},
    {Layers::kVehicle, "Vehicle"},
    {Layers::kPedestrian, "Pedestrian"},
}};
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  for (const auto& [layer, n] : kNames) {
    // The match is exact and case-sensitive: "vehicle" does not find "Vehicle".
    if (n == name) return layer;
  }
  return -1;
}

std::string_view Layers::LayerToName(int layer) {
  for (const auto& [l, n] : kNames) {
    if (l == layer) return n;
  }
  return {};
}
