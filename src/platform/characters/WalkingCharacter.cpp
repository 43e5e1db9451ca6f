/*
 * Switches a character between walking and riding by reparenting it to the car and turning off its
 * renderers, colliders and body dynamics. Hide lists what it changed and Show undoes just that
 * list.
 */
#include "platform/characters/WalkingCharacter.h"

#include "platform/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/MeshRenderer.h"

namespace {
constexpr float kSeatHeightM = 1.2f;
constexpr float kStepOutM = 2.0f;
}  // namespace

void WalkingCharacter::SitIn(GameObject* car) {
  // Read before car_ is overwritten, as getting out needs the old car's position.
  GameObject* old = car_.Get();
  car_ = car;
  Transform& t = GetTransform();
  if (car) {
    // Does nothing when moving from one car to another, so the lists from the first Hide survive.
    Hide();
    t.SetParent(&car->GetTransform(), false);
    t.SetLocalPosition({0, kSeatHeightM, 0});
  } else if (old) {
    t.SetParent(nullptr);
    // With the car at x = 10 and its right along +x, the character lands at x = 8.
    t.SetPosition(old->GetTransform().Position() - old->GetTransform().Right() * kStepOutM);
    Show();
  }
}

void WalkingCharacter::Hide() {
  if (hidden_) return;
  hidden_ = true;
  GameObject& self = GetGameObject();
  for (MeshRenderer* r : self.GetComponentsInChildren<MeshRenderer>(true)) {
    // Parts already off are not listed, so Show leaves them off.
    if (!r->IsEnabled()) continue;
    r->SetEnabled(false);
    hiddenRenderers_.emplace_back(r);
  }
  for (Collider* c : self.GetComponentsInChildren<Collider>(true)) {
    if (!c->IsEnabled()) continue;
    c->SetEnabled(false);
    hiddenColliders_.emplace_back(c);
  }
  for (Rigidbody* b : self.GetComponentsInChildren<Rigidbody>(true)) {
    if (b->IsKinematic()) continue;
    b->SetKinematic(true);
    heldBodies_.emplace_back(b);
  }
}

void WalkingCharacter::Show() {
  if (!hidden_) return;
  hidden_ = false;
  for (auto& r : hiddenRenderers_) {
    if (MeshRenderer* p = r.Get()) p->SetEnabled(true);
  }
  for (auto& c : hiddenColliders_) {
    if (Collider* p = c.Get()) p->SetEnabled(true);
  }
  for (auto& b : heldBodies_) {
    if (Rigidbody* p = b.Get()) p->SetKinematic(false);
  }
  hiddenRenderers_.clear();
  hiddenColliders_.clear();
  heldBodies_.clear();
}
