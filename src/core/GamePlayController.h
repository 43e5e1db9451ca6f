// Runs one mission in the "Gameplay" scene: creates the chosen bus and mission, keeps the
// count of run-over pedestrians, fails the run at the third, and completes it when the
// finish zone fills: unlocks the next mission and pays the reward. Reached as `instance`.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Template.h"

class ChaseCamera;

class GamePlayController : public Behaviour {
 public:
  static inline Handle<GamePlayController> instance;

  std::vector<Template> Buses;     // one drivable bus per vehicle index, in the garage's order
  std::vector<Template> Missions;  // one mission per mission index 0 to 14
  int KilledPassengers = 0;        // pedestrians run over in this run
  bool isLevelFailed = false;
  Vector3 instantiatePoint;        // where the bus is created
  Handle<ChaseCamera> Chase;       // follows the bus once it is made
  int SelectedCar = 0;
  int SelectedMission = 0;
  Handle<GameObject> PlayerCar;    // the object carrying the bus's VehicleController

  static constexpr float kFailDelaySeconds = 1.5f;

  // Puts the bus back on the nearest lane, facing the way to its next stop or the finish (a
  // reset is no kill and costs nothing). False when there is no bus or it is held at a stop.
  bool ResetBus();
  void LevelComplete();
  void LevelFailed();
  TimedRoutine DelayLevelFailed();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};
