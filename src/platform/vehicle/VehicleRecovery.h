// Gets a vehicle out of trouble: puts it at rest on the nearest lane of the streets it was
// given, facing along the lane (toward `Towards`, the place the driver is headed, when there
// is one; else the way the vehicle faced). It does so when asked (a reset key or button), and
// by itself, within a second and with one log line, when the vehicle has left the drivable
// area or dropped under it. It also tells the screen when the driver has held a pedal for a
// while without getting anywhere, so that the screen can offer the reset.
//
// A reset costs nothing and is refused while the vehicle is frozen (kinematic): a vehicle held
// at a stop is not in trouble.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"

// One lane of a street: its middle line, driven from `from` to `to`.
struct LaneSegment {
  Vector3 from;
  Vector3 to;
};

class VehicleRecovery : public Behaviour {
 public:
  // ---- designer values ----
  std::vector<LaneSegment> Lanes;  // where a reset may put the vehicle
  // The drivable area: outside [AreaMin.x, AreaMax.x] x [AreaMin.z, AreaMax.z], or below
  // AreaMin.y, the vehicle is lost and put back.
  Vector3 AreaMin{-1e9f, -1e9f, -1e9f};
  Vector3 AreaMax{1e9f, 1e9f, 1e9f};
  float LiftM = 0.4f;  // above the lane, so the vehicle drops onto its wheels

  static constexpr float kStuckSeconds = 8.0f;  // pedal held this long ...
  static constexpr float kStuckMetres = 2.0f;   // ... without moving this far shows the hint
  static constexpr float kPedalHeld = 0.5f;     // a pedal pressed at least this far is held
  static constexpr float kLostSeconds = 0.5f;   // out of the area this long puts it back

  // ---- set while playing ----
  std::optional<Vector3> Towards;  // where the driver is headed; kept up to date by the game

  // Puts the vehicle at rest on the nearest lane now. `why` names the cause in the log line.
  // False (and nothing moved) when there are no lanes or the vehicle is frozen.
  bool Reset(const std::string& why);
  // The driver has held a pedal for kStuckSeconds and moved under kStuckMetres: offer a reset.
  bool Stuck() const { return stuck_; }
  int Resets() const { return resets_; }

  // Where a reset from `position`, heading `forward`, would put the vehicle, and which way it
  // would face (unit, level); nullopt without lanes.
  struct LanePose {
    Vector3 position;
    Vector3 forward;
  };
  std::optional<LanePose> NearestLane(Vector3 position, Vector3 forward) const;

 protected:
  void Update() override;

 private:
  bool Lost(Vector3 p) const;
  float stuckSeconds_ = 0;
  Vector3 stuckFrom_;
  bool stuck_ = false;
  float lostSeconds_ = 0;
  int resets_ = 0;
};
