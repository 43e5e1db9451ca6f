/*
 * Each switch turns one camera object off before the other on, so the two never overlap.
 */
#include "mission/TuneCameraPosition.h"

void TuneCameraPosition::TuneCamStart() {
  if (GameObject* m = MainCam.Get()) m->SetActive(false);
  if (GameObject* t = TuneCam.Get()) t->SetActive(true);
}

void TuneCameraPosition::TuneCamComplete() {
  if (GameObject* t = TuneCam.Get()) t->SetActive(false);
  if (GameObject* m = MainCam.Get()) m->SetActive(true);
}
