// Puts the wheels of every vehicle that has none of its own on the draw list: a tyre and a rim
// for each of its wheels, turned and steered as the vehicle's wheels are, where the vehicle
// is drawn this frame.
#pragma once

#include <memory>
#include <unordered_map>

#include "platform/rendering/Material.h"
#include "platform/rendering/Mesh.h"

class DrawList;
class PoseInterpolator;
class VehicleController;

class WheelDrawer {
 public:
  WheelDrawer();
  void Collect(const PoseInterpolator& poses, float stepFraction, DrawList& list);
  // Forgets the vehicles that are gone.
  void Prune();

 private:
  struct WheelSet {
    std::weak_ptr<void> token;
    bool ownWheels;  // the vehicle draws its own wheels as renderers
  };
  bool HasOwnWheels(const VehicleController& v);

  std::unordered_map<float, std::shared_ptr<const Mesh>> meshes_;  // by radius
  std::unordered_map<const VehicleController*, WheelSet> wheelSets_;
  std::shared_ptr<Material> tyre_, rim_;
};
