// A walking character that can get into a car and out again; camera followers ask it what to
// follow.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Handle.h"

class Collider;
class MeshRenderer;
class Rigidbody;

class WalkingCharacter : public Component {
 public:
  bool IsInCar() const { return car_.Get() != nullptr; }
  GameObject* Car() const { return car_.Get(); }
  // Sits in `car`: the character rides along as its child, hidden, its colliders off and its
  // bodies kinematic so it cannot push the car. Another car: it moves across. nullptr: it
  // gets out 2 m to the car's left, and what it hid comes back as it was before it got in.
  void SitIn(GameObject* car);

 private:
  void Hide();
  void Show();

  Handle<GameObject> car_;
  bool hidden_ = false;
  // What sitting switched off, to switch back on getting out.
  std::vector<Handle<MeshRenderer>> hiddenRenderers_;
  std::vector<Handle<Collider>> hiddenColliders_;
  std::vector<Handle<Rigidbody>> heldBodies_;
};
