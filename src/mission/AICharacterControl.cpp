#include "mission/AICharacterControl.h"

#include "platform/characters/Ragdoll.h"

#include "core/GamePlayController.h"
#include "game/GameTags.h"
#include "platform/Random.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshHit.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

void AICharacterControl::Start() {
  agent = GetGameObject().GetComponentInChildren<NavMeshAgent>(true);
  character = GetComponent<HumanoidMotor>();
  if (NavMeshAgent* a = agent.Get()) {
    a->SetUpdateRotation(false);
    a->SetUpdatePosition(true);
  }
}

void AICharacterControl::Update() {
  NavMeshAgent* a = agent.Get();
  if (!a || !a->IsActiveAndEnabled()) return;
  if (!a->PathPending()) MuckAbout();
  HumanoidMotor* motor = character.Get();
  if (!motor) return;
  if (a->RemainingDistance() > a->StoppingDistance()) {
    motor->Move(a->DesiredVelocity() / 2.0f, false, false);
  } else {
    motor->Move(Vector3::Zero(), false, false);
  }
}

void AICharacterControl::MuckAbout() {
  NavMeshAgent* a = agent.Get();
  if (!a || a->DesiredVelocity().Magnitude() >= 0.1f) return;
  // A drawn point with no mesh near it is not walked to; the next frame draws again.
  if (std::optional<Vector3> target = GetRandomTargetPoint()) a->SetDestination(*target);
}

std::optional<Vector3> AICharacterControl::GetRandomTargetPoint() {
  if (boundsSize < 0) {
    const float inf = std::numeric_limits<float>::infinity();
    minBoundsPoint = {inf, inf, inf};
    maxBoundsPoint = {-inf, -inf, -inf};
    for (const Vector3& v : NavMesh::Vertices()) {
      minBoundsPoint = {std::min(minBoundsPoint.x, v.x), std::min(minBoundsPoint.y, v.y), std::min(minBoundsPoint.z, v.z)};
      maxBoundsPoint = {std::max(maxBoundsPoint.x, v.x), std::max(maxBoundsPoint.y, v.y), std::max(maxBoundsPoint.z, v.z)};
    }
    if (NavMesh::Vertices().empty()) return std::nullopt;  // no mesh yet: measure again later
    boundsSize = Vector3::Distance(minBoundsPoint, maxBoundsPoint);
  }
  Vector3 p{Random::Range(minBoundsPoint.x, maxBoundsPoint.x), Random::Range(minBoundsPoint.y, maxBoundsPoint.y),
            Random::Range(minBoundsPoint.z, maxBoundsPoint.z)};
  NavMeshHit hit;
  if (!NavMesh::SamplePosition(p, hit, boundsSize / 100.0f, 1)) return std::nullopt;
  return hit.position;
}

void AICharacterControl::OnCollisionEnter(Collision& collision) {
  if (dead_ || !collision.collider) return;
  bool byVehicle = collision.collider->CompareTag(GameTags::Vehicle);
  bool byFastBus = false;
  if (collision.collider->CompareTag(GameTags::PlayerCollider)) {
    // The bus's speed as it struck. Its velocity now has already been cut by this contact
    // (a pedestrian's body is kinematic), so a bus at any speed would pass the test.
    Rigidbody* own = GetComponent<Rigidbody>();
    const Vector3 struck = collision.relativeVelocity + (own ? own->Velocity() : Vector3::Zero());
    float speed = collision.rigidbody ? struck.Magnitude() : 0.0f;
    byFastBus = speed > kKillSpeed;
  }
  if (byVehicle || byFastBus) Die();
}

void AICharacterControl::Die() {
  dead_ = true;
  if (GamePlayController* run = GamePlayController::instance.Get()) ++run->KilledPassengers;
  GameObject& self = GetGameObject();
  Object::Destroy(*this);
  if (Rigidbody* body = self.GetComponent<Rigidbody>()) body->SetKinematic(true);
  if (Collider* collider = self.GetComponent<Collider>()) collider->SetTrigger(true);
  if (Animator* animator = self.GetComponent<Animator>()) animator->SetEnabled(false);
  if (NavMeshAgent* a = agent.Get()) Object::Destroy(*a);
  if (HumanoidMotor* motor = character.Get()) motor->SetEnabled(false);
  DisableRagdoll(true);
  AudioSource* source = self.GetComponent<AudioSource>();
  if (source && !deathSoundClips.empty()) {
    source->clip = deathSoundClips[static_cast<size_t>(Random::Range(0, static_cast<int>(deathSoundClips.size())))];
    source->Play();
  }
  Object::Destroy(self, kRemoveAfterSeconds);
}

void AICharacterControl::DisableRagdoll(bool active) {
  GameObject* root = playerRoot.Get();
  if (!root) return;
  // The bones are made when they are first needed: eleven riding bodies on every one of
  // hundreds of walkers would cost each frame several times what the crowd itself does.
  // A root that already has bones of its own keeps them.
  if (active && !root->GetComponentInChildren<Rigidbody>(true)) root->AddComponent<Ragdoll>();
  for (Rigidbody* body : root->GetComponentsInChildren<Rigidbody>(true)) body->SetKinematic(!active);
  for (Collider* collider : root->GetComponentsInChildren<Collider>(true)) collider->SetEnabled(active);
}
