// A bus stop of a mission: its four passengers, its zone, standing point and cut-scene
// camera. Ends boarding once four passengers are in: releases the bus, brings the chase
// camera back, hides its zone and shows the finish.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class BusStopScript : public Behaviour {
 public:
  std::vector<Handle<GameObject>> Girls;  // the passengers, children of this stop
  Handle<GameObject> StandingPoint;       // a point at the stop
  Handle<GameObject> ParkingPoint;        // the object carrying the stop's zone
  Handle<GameObject> CutSceneCamera;      // shown during boarding
  Handle<GameObject> ChaseCamera;         // found at start: the chase camera's object
  int busStopIndex = 0;                   // for the key "BusStop_" + index
  Handle<GameObject> playercar;           // the passengers' target
  int TotalGirlsInCar = 0;                // passengers boarded since the last reset

  static constexpr int kPassengers = 4;

  // The stop a zone or passenger belongs to: the script on its parent, or nullptr.
  static BusStopScript* OfParent(const GameObject& child);
  // Sends every passenger toward `playercar`, in list order: walking, agent and script on.
  void SendPassengers();

 protected:
  void Start() override;
  void Update() override;
};
