#include "freedrive/PlayerCarSpawner.h"

#include "game/PrefKeys.h"
#include "game/SavedIndex.h"
#include "game/SavedPaint.h"
#include "platform/Debug.h"
#include "platform/Object.h"
#include "platform/PreferenceStore.h"
#include "platform/vehicle/ChaseCamera.h"

void PlayerCarSpawner::Awake() {
  instance = this;
  if (PlayerCars.empty()) {
    Debug::LogError("PlayerCarSpawner: no buses to spawn");
    return;
  }
  SelectedCar = SavedIndex::SelectedCar(static_cast<int>(PlayerCars.size()), "PlayerCarSpawner");
  GameObject& car = Object::Instantiate(PlayerCars[static_cast<size_t>(SelectedCar)], SpawnPosition,
                                        Quaternion::Euler(0, SpawnYawDegrees, 0));
  SpawnedCar = car;
  if (ChaseCamera* chase = Chase.Get()) chase->Target = car;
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
  SavedPaint::Unpack(SavedPaint::Read(SelectedCar), *this);
}
