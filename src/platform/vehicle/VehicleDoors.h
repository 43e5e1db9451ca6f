// A vehicle's doors: leaves that slide between their closed and open places (local to the
// vehicle), eased over `OpenSeconds` of game time, and the point outside the first door where people
// step in. Whoever runs the stop opens and closes them; a button may toggle them.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Math.h"

class VehicleDoors : public Behaviour {
 public:
  struct Leaf {
    Handle<GameObject> object;  // a child of the vehicle
    Vector3 closed;             // its local position shut
    Vector3 open;               // and open
  };
  std::vector<Leaf> Leaves;
  Vector3 Entrance;        // local: just outside the first door, on the ground
  float OpenSeconds = 0.7f;  // to open or close fully

  void SetOpen(bool open) { open_ = open; }
  void Toggle() { open_ = !open_; }
  bool IsOpen() const { return open_; }  // asked to be open (they may still be moving)
  float Openness() const { return openness_; }  // 0 shut .. 1 fully open
  Vector3 EntranceWorld() const;

 protected:
  void Update() override;

 private:
  bool open_ = false;
  float openness_ = 0;
};
