/*
 * Turns toward the target again every frame, so movement is followed.
 */
#include "mission/CutSceneCameraSccript.h"

void CutSceneCameraSccript::Update() {
  if (GameObject* t = target.Get()) GetTransform().LookAt(t->GetTransform());
}
