/*
 * Aims at the target anew every frame, wherever either has moved.
 */
#include "mission/LookAt.h"

void LookAt::Update() {
  if (GameObject* t = target.Get()) GetTransform().LookAt(t->GetTransform());
}
