// The driving camera: follows the player's vehicle from behind and above, eased so it swings
// round smoothly, and never behind a building (it moves in front of whatever is between it
// and the bus). ToggleView switches between the chase view and the cab view (the game calls it
// on the player's camera key or button).
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Math.h"

class VehicleController;

class ChaseCamera : public Behaviour {
 public:
  enum class View { Chase, Cab };

  Handle<GameObject> Target;  // the vehicle; found by its VehicleController when empty
  float Distance = 14.0f;     // metres behind
  float Height = 5.5f;        // metres above the vehicle's origin
  float LookHeight = 2.0f;    // the point it looks at, above the origin
  float Follow = 4.0f;        // how fast it catches up, per second
  View view = View::Chase;

  // Jumps straight to the resting place behind the target (after a spawn or a cut).
  void Snap();
  void ToggleView() { view = view == View::Chase ? View::Cab : View::Chase; }

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  bool FindTarget();
  Vector3 Desired(const Transform& t) const;
  Vector3 KeepClear(Vector3 look, Vector3 want) const;
  bool snapped_ = false;
};
