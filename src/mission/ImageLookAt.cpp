#include "mission/ImageLookAt.h"

void ImageLookAt::Start() {
  instance = this;
  player = GameObject::FindWithTag("PlayerCar");
}

void ImageLookAt::Update() {
  // The bus may not exist yet when the marker starts: look for it again.
  if (!player) player = GameObject::FindWithTag("PlayerCar");
  GameObject* p = player.Get();
  if (!p) return;
  Vector3 forward = p->GetTransform().Forward();
  if (forward.SqrMagnitude() < 1e-8f) return;
  GetTransform().SetRotation(Quaternion::LookRotation(forward, Vector3::Up()));
}
