/*
 * Puts a mission in its opening state, with boarding not yet allowed.
 */
#include "core/LevelHandler.h"

void LevelHandler::Start() {
  instance = this;
  GirlsInCar = false;
  if (GameObject* start = StartPoint.Get()) start->SetActive(true);
  if (GameObject* finish = FinishPoint.Get()) finish->SetActive(false);
}
