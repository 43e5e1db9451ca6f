/*
 * A hit, a tap or the timer set in Start all lead to Crushing, which swaps the whole prop for its
 * chunks, throws them and schedules the removal. timesBroken_ lets only the first of these take
 * effect. Delayed calls go by method name, resolved through CallByName.
 */
#include "mission/OrgDestruction.h"

#include "game/GameTags.h"
#include "platform/Random.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

// Both names passed to Invoke in this class are listed here, so renaming one means changing both
// strings.
bool OrgDestruction::CallByName(std::string_view name) {
  static constexpr NamedMethod<OrgDestruction> kMethods[] = {
      {"Crushing", &OrgDestruction::Crushing},
      {"DestructObject", &OrgDestruction::DestructObject},
  };
  return CallFromTable<OrgDestruction>(kMethods, name);
}

void OrgDestruction::Start() {
  if (AutoDestroy) Invoke("Crushing", AutoDestTime);
  // A random pitch keeps identical props from sounding alike.
  if (AudioSource* sound = GetComponent<AudioSource>()) sound->pitch = Random::Range(0.7f, 1.1f);
  for (const auto& h : HidingObjs) {
    if (GameObject* o = h.Get()) o->SetActive(true);
  }
}

void OrgDestruction::OnCollisionEnter(Collision& collision) {
  // The other side's object: the one carrying its rigid body, else its collider's own.
  if (!collision.gameObject || !collision.gameObject->CompareTag(GameTags::Player)) return;
  // Body is hidden on a hit or a tap, not in Crushing, so the timed break leaves it as it is.
  if (GameObject* body = Body.Get()) body->SetActive(false);
  Crushing();
}

void OrgDestruction::OnMouseDown() {
  if (!BreakByClick) return;
  if (GameObject* body = Body.Get()) body->SetActive(false);
  Crushing();
  BreakByClick = false;
}

void OrgDestruction::Crushing() {
  // A prop breaks once: the automatic break still pending after a hit (or a tap after a hit)
  // would blow the flying pieces apart again and replay the crash.
  if (timesBroken_ > 0) return;
  ++timesBroken_;
  for (const auto& h : HidingObjs) {
    if (GameObject* o = h.Get()) o->SetActive(false);
  }
  if (GameObject* fx = FX.Get()) fx->SetActive(true);
  if (AudioSource* sound = GetComponent<AudioSource>()) {
    if (sound->clip) sound->Play();
  }
  // The whole prop's collider goes off so that it no longer blocks the bus or the chunks. The body
  // is then made kinematic, since without a collider it could fall through the ground.
  if (Collider* own = GetComponent<Collider>()) own->SetEnabled(false);
  if (Rigidbody* own = GetComponent<Rigidbody>()) own->SetKinematic(true);
  for (const auto& h : Chunks) {
    GameObject* chunk = h.Get();
    if (!chunk) continue;
    // The chunk must be active before it is pushed, because physics does not move an inactive
    // body.
    chunk->SetActive(true);
    Rigidbody* body = chunk->GetComponent<Rigidbody>();
    if (!body) continue;
    body->AddRelativeForce({0, 0, -ExplosionForce});
    float a = Random::Range(-5.0f, 5.0f);
    // With ChunksRotation at 20 the torque lies between -100 and 100; a second draw does the same
    // for the x axis.
    body->AddRelativeTorque({0, 0, -ChunksRotation * a});
    float b = Random::Range(-5.0f, 5.0f);
    body->AddRelativeTorque({-ChunksRotation * b, 0, 0});
  }
  // With the defaults an untouched prop breaks 2 seconds after start and is removed at about 17.
  if (DestroyAftertime) Invoke("DestructObject", time);
}

void OrgDestruction::DestructObject() { Object::Destroy(GetGameObject()); }
