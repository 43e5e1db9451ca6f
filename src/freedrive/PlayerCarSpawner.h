// The free drive's spawner: when its object is created it makes the saved bus ("SelectedCar")
// at the scene's start pose, wearing its saved paint, and when "Traffic" reads exactly 1 it
// switches the scene's traffic on. It does nothing afterwards.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Template.h"

class ChaseCamera;

class PlayerCarSpawner : public Behaviour {
 public:
  static inline Handle<PlayerCarSpawner> instance;  // the spawner of the loaded scene

  // ---- designer values ----
  std::vector<Template> PlayerCars;  // one drivable bus per vehicle index, in the garage's order
  Handle<GameObject> Traffic;        // the scene's traffic, left inactive until switched on
  Handle<ChaseCamera> Chase;         // follows the bus once it is made
  Vector3 SpawnPosition{-188.8f, 1.0f, 103.4f};  // metres
  float SpawnYawDegrees = -90.0f;                 // heading about the vertical axis

  // ---- run time ----
  int SelectedCar = 0;              // the bus made, "SelectedCar" once checked
  Handle<GameObject> SpawnedCar;    // the bus made (for the scene's camera and the tests)
  // The saved paint of the bus made, as the paint shop reads it (absent gloss 1, glass 0.5).
  float R = 0, G = 0, B = 0, Glossiness = 1, Metallic = 0;
  float gR = 0, gG = 0, gB = 0, gA = 0.5f, nR = 0, nG = 0, nB = 0;

  // Reads the selected bus's twelve saved paint values into the fields above.
  void LoadColor();

 protected:
  void Awake() override;
};
