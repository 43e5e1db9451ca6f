// Shows the door button while anything is inside this trigger: it hides when the last body
// inside has left, not when any one of them leaves (a passenger who walks through the trigger to
// the bus does not take the button away from the bus still standing there). Without a button
// of its own it shows the gameplay screen's (which opens and closes the bus's doors).
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class ShowDoorButtonTrigger : public Behaviour {
 public:
  Handle<GameObject> DoorButton;

 protected:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  GameObject* Button();
  int inside_ = 0;  // bodies in the trigger
};
