// Shows the door button while anything is inside this trigger.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class ShowDoorButtonTrigger : public Behaviour {
 public:
  Handle<GameObject> DoorButton;

 protected:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};
