// The physics layers: every object sits on one of 32 (GameObject::Layer), and casts take a
// mask of the layers they may hit. The game names the few it uses here.
#pragma once

#include <cstdint>
#include <string_view>

class Layers {
 public:
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;  // never hit by DefaultRaycastLayers
  static constexpr int kBuildings = 8;      // what the chase camera must not pass through
  static constexpr int kVehicle = 9;
  static constexpr int kPedestrian = 10;
  static constexpr int kCount = 32;

  static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
  static constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycast);

  // The mask of one layer; a layer outside 0..31 gives the empty mask.
  static constexpr std::uint32_t Mask(int layer) {
    return layer >= 0 && layer < kCount ? 1u << layer : 0u;
  }
  // The layer of a name ("Default", "Ignore Raycast", "Buildings", "Vehicle", "Pedestrian"),
  // or -1 for a name the game does not use.
  static int NameToLayer(std::string_view name);
  // The name of a layer, or "" for one the game does not name.
  static std::string_view LayerToName(int layer);
};
