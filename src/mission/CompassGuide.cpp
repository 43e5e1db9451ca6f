#include "mission/CompassGuide.h"

#include "core/GamePlayController.h"
#include "core/LevelHandler.h"
#include "platform/GameObject.h"
#include "platform/compass/Compass.h"

void CompassGuide::Update() {
  Compass* c = compass.Get();
  LevelHandler* level = LevelHandler::instance.Get();
  if (!c || !level) return;
  GameObject* finish = level->FinishPoint.Get();
  GameObject* next = finish && finish->ActiveSelf() ? finish : level->StartPoint.Get();
  if (c->target.Get() != next) c->target = next ? Handle<GameObject>(*next) : Handle<GameObject>();
  if (!c->origin) {
    if (GamePlayController* run = GamePlayController::instance.Get()) c->origin = run->PlayerCar;
  }
}
