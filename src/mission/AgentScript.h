// A passenger at a bus stop: walks to the bus when sent, and boards when it touches the bus.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/navigation/NavMeshAgent.h"

class AgentScript : public Behaviour {
 public:
  Handle<NavMeshAgent> agent;  // set in the template; taken again from this object at start

  // Sends the passenger toward where the stop's target stands now.
  void SitInCar();

 protected:
  void Start() override;
  void OnTriggerEnter(Collider& other) override;
};
