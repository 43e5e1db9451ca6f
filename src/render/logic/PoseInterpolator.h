// Smooth motion at any refresh rate: physics moves things in fixed steps of 0.02 s, but frames
// come at the screen's own pace. After each fixed step this remembers every drawn renderer's
// world pose; a frame then draws an object that only fixed steps move part way between its
// last two step poses, by how far game time has run into the next step. An object something
// moved since the last step (a camera in LateUpdate, a spinning garage turntable) is drawn
// where it is now. Vehicles and figures are followed as bodies too: a vehicle's wheels,
// drawn from its own wheel poses, a camera riding on it, and a figure's limbs go where the
// body is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Handle.h"
#include "platform/Math.h"

class GameObject;
class MeshRenderer;
class Transform;
class VehicleController;

struct Pose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::One();
  bool operator==(const Pose&) const = default;
  static Pose Of(const Transform& t);
  // Position and scale linearly, rotation along the short arc. [t: 0..1]
  static Pose Lerp(const Pose& a, const Pose& b, float t);
  // A point or rotation of something riding on a body at pose `actual`, moved to ride on it
  // at pose `drawn` instead (scale ignored: bodies are not stretched).
  static Vector3 Carry(const Pose& actual, const Pose& drawn, Vector3 point);
  static Quaternion Carry(const Pose& actual, const Pose& drawn, Quaternion rotation);
};

class PoseInterpolator : public EngineSystem {
 public:
  // After physics and every other system.
  int Order() const override { return 10000; }
  void FixedStep(float stepSeconds) override;

  // Remembers every enabled renderer's pose now (FixedStep calls it after each step).
  void Capture();
  // Where to draw `renderer` this frame; `stepFraction` is Engine::FixedStepFraction().
  Pose PoseFor(const MeshRenderer& renderer, float stepFraction) const;
  // Where to draw a followed body (the object of a vehicle or a figure) this frame; anything
  // not followed is drawn where it is.
  Pose PoseFor(const GameObject& body, float stepFraction) const;
  // The vehicles followed, as of the last look for them (every 25 steps).
  const std::vector<Handle<VehicleController>>& Vehicles() const { return vehicles_; }
  // Forgets renderers that have gone or were not seen for a while. The front end calls it
  // once a frame; it frees nothing while the same objects keep being drawn.
  void Prune();
  int TrackedCount() const { return static_cast<int>(poses_.size()); }

 private:
  struct Entry {
    std::weak_ptr<void> token;  // the renderer's life token: a new renderer at the same address is not this one
    Pose previous;
    Pose current;
    std::uint64_t step = 0;     // the step that last saw it
  };
  void Remember(Entry& e, const Pose& now, const std::weak_ptr<void>& token, bool added);
  static Pose Between(const Entry* e, const Pose& now, float stepFraction);

  std::unordered_map<const MeshRenderer*, Entry> poses_;
  std::unordered_map<const GameObject*, Entry> bodies_;
  std::vector<Handle<VehicleController>> vehicles_;
  std::uint64_t step_ = 0;
};
