#include "garage/PlayerCarSpawner.h"

#include "core/PrefKeys.h"
#include "garage/SavedPaint.h"
#include "garage/SavedSelection.h"
#include "platform/Debug.h"
#include "platform/Object.h"
#include "platform/PreferenceStore.h"

void PlayerCarSpawner::Awake() {
  instance = this;
  if (PlayerCars.empty()) {
    Debug::LogError("PlayerCarSpawner: no buses to spawn");
    return;
  }
  SelectedCar = SavedSelection::CheckedSelectedCar(static_cast<int>(PlayerCars.size()));
  GameObject& car = Object::Instantiate(PlayerCars[static_cast<size_t>(SelectedCar)], SpawnPosition,
                                        Quaternion::Euler(0, SpawnYawDegrees, 0));
  SpawnedCar = car;
  // The bus drives in the paint the player chose in the garage.
  LoadColor();
  SavedPaint::ApplyToBus(car, SelectedCar);

  if (PrefKeys::IsTrafficOn(PreferenceStore::GetInt(PrefKeys::Traffic, 0))) {
    // One traffic: the scene's own object is switched on, not copied as well, so no two cars
    // ever share a lane spot.
    if (GameObject* traffic = Traffic.Get()) traffic->SetActive(true);
  }
}

void PlayerCarSpawner::LoadColor() {
  const SavedPaint::Paint p = SavedPaint::Read(SelectedCar);
  R = p.body.r;
  G = p.body.g;
  B = p.body.b;
  Glossiness = p.gloss;
  Metallic = p.metal;
  gR = p.glass.r;
  gG = p.glass.g;
  gB = p.glass.b;
  gA = p.glass.a;
  nR = p.neon.r;
  nG = p.neon.g;
  nB = p.neon.b;
}
