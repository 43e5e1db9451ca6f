#include "mission/AICharacterControl.h"

#include <algorithm>

#include "platform/characters/Ragdoll.h"

#include "core/GamePlayController.h"
#include "game/GameTags.h"
#include "platform/Random.h"
#include "platform/Time.h"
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
  if (carTouching_) WatchCar();
  if (dead_) return;
  if (shoveLeft_ > 0) Shove(Time::DeltaTime());
  NavMeshAgent* a = agent.Get();
  if (!a || !a->IsActiveAndEnabled()) return;
  HumanoidMotor* motor = character.Get();
  if (a->IsWaitingForCrowd()) {
    // No place in the crowd yet: it stands, and draws no targets it could not walk to.
    if (motor) motor->Move(Vector3::Zero(), false, false);
    return;
  }
  if (!a->PathPending()) MuckAbout();
  // How far the path still goes (infinity while it is searched) is read once a frame.
  const float remaining = a->RemainingDistance();
  WatchHeadway(*a, remaining, Time::DeltaTime());
  if (!motor) return;
  if (remaining > a->StoppingDistance()) {
    motor->Move(a->DesiredVelocity() / 2.0f, false, false);
  } else {
    motor->Move(Vector3::Zero(), false, false);
  }
}

void AICharacterControl::WatchHeadway(NavMeshAgent& a, float remaining, float dt) {
  if (a.PathPending() || remaining <= a.StoppingDistance()) {
    headwayFor_ = 0;
    return;
  }
  if (a.Destination() != headwayGoal_ || remaining < bestRemaining_ - kHeadwayM) {
    headwayGoal_ = a.Destination();
    bestRemaining_ = remaining;
    headwayFor_ = 0;
    return;
  }
  headwayFor_ += dt;
  if (headwayFor_ < kNoHeadwaySeconds) return;
  // Walking and getting no nearer: it circles a corner it cannot make, or something holds it.
  // Somewhere else, then (a draw that finds no mesh is tried again next frame).
  if (std::optional<Vector3> target = GetRandomTargetPoint(); target && a.SetDestination(*target)) headwayFor_ = 0;
}

void AICharacterControl::MuckAbout() {
  NavMeshAgent* a = agent.Get();
  if (!a || a->DesiredVelocity().Magnitude() >= 0.1f) return;
  // A drawn point with no mesh near it is not walked to; the next frame draws again.
  if (std::optional<Vector3> target = GetRandomTargetPoint()) a->SetDestination(*target);
}

std::optional<Vector3> AICharacterControl::GetRandomTargetPoint() {
  if (boundsSize < 0) {
    // The box round every vertex of the mesh; the mesh works it out once for all its walkers.
    if (!NavMesh::VertexBounds(minBoundsPoint, maxBoundsPoint)) {
      const float inf = std::numeric_limits<float>::infinity();
      minBoundsPoint = {inf, inf, inf};
      maxBoundsPoint = {-inf, -inf, -inf};
      return std::nullopt;  // no mesh yet: measure again later
    }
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
    // The bus's own speed as it struck: the relative velocity is taken from before the step,
    // and the pedestrian's walking pace is added back.
    Rigidbody* own = GetComponent<Rigidbody>();
    const Vector3 struck = collision.relativeVelocity + (own ? own->Velocity() : Vector3::Zero());
    float speed = collision.rigidbody ? struck.Magnitude() : 0.0f;
    byFastBus = speed > kKillSpeed;
  }
  if (byVehicle || byFastBus) {
    Die();
  } else if (collision.rigidbody && !collision.rigidbody->IsKinematic()) {
    StepAside(collision);
  }
}

void AICharacterControl::OnTriggerEnter(Collider& other) {
  if (dead_ || !other.CompareTag(GameTags::Vehicle)) return;
  // Whether the car drives at them shows over the next frames (a carried car's body has no
  // speed of its own to read): watched in Update while it touches.
  carTouching_ = other;
  carWas_ = other.GetTransform().Position();
  carSeenAt_ = Time::GameTime();
}

void AICharacterControl::OnTriggerExit(Collider& other) {
  if (carTouching_.Get() == &other) carTouching_ = nullptr;
}

void AICharacterControl::WatchCar() {
  Collider* car = carTouching_.Get();
  if (!car || !car->IsInWorld()) {
    carTouching_ = nullptr;
    return;
  }
  const double now = Time::GameTime();
  const double dt = now - carSeenAt_;
  if (dt <= 0) return;
  const Vector3 at = car->GetTransform().Position();
  Vector3 toMe = GetTransform().Position() - at;
  toMe.y = 0;
  const float towardMe = Vector3::Dot(at - carWas_, toMe.Normalized()) / static_cast<float>(dt);
  carWas_ = at;
  carSeenAt_ = now;
  // Struck by a car that drives at them; one who walks into a car standing at a crossing, or
  // into the side of one driving past, is not run over.
  if (towardMe > kCarStrikeSpeed) Die();
}

float AICharacterControl::HalfWidthAlong(Vector3 axis) const {
  for (Collider* c : GetGameObject().GetComponents<Collider>()) {
    if (c->IsTrigger() || !c->IsInWorld()) continue;
    const Collider::Span own = c->SpanAlong(axis);
    return (own.max - own.min) * 0.5f;
  }
  return 0;
}

void AICharacterControl::StepAside(const Collision& collision) {
  Collider& other = *collision.collider;
  Vector3 along{collision.relativeVelocity.x, 0, collision.relativeVelocity.z};
  if (along.Magnitude() < 0.3f) {
    // Barely moving into each other: out past the side of the other body, as it faces.
    along = other.GetTransform().Forward();
    along.y = 0;
  }
  if (along.Magnitude() < 1e-3f) return;  // struck from straight above or below: no way out sideways
  along = along.Normalized();
  const Vector3 right = Vector3::Cross(Vector3::Up(), along);
  const Vector3 at = GetTransform().Position();
  const float half = HalfWidthAlong(right) + kShoveClearanceM;
  const Collider::Span span = other.SpanAlong(right);
  const float mine = Vector3::Dot(at, right);
  const float nearSide = mine >= (span.min + span.max) * 0.5f ? 1.0f : -1.0f;
  // Off to the side where it can stand: the mesh may end at a kerb or a wall on one side.
  const NavMeshAgent* a = agent.Get();
  const int areas = a ? a->AreaMask() : NavMesh::AllAreas;
  auto standsOn = [&](float side) {
    const float edge = side > 0 ? span.max + half : span.min - half;
    NavMeshHit hit;
    return NavMesh::SamplePosition(at + right * (edge - mine), hit, 0.6f, areas);
  };
  const float side = standsOn(nearSide) || !standsOn(-nearSide) ? nearSide : -nearSide;
  shovedBy_ = other;
  shoveAcross_ = right * side;
  shoveAlong_ = along;
  shoveSpeed_ = std::clamp(Vector3{collision.relativeVelocity.x, 0, collision.relativeVelocity.z}.Magnitude(),
                           kMinShoveSpeed, kMaxShoveSpeed);
  shoveLeft_ = kShoveSeconds;
}

void AICharacterControl::Shove(float dt) {
  Collider* other = shovedBy_.Get();
  if (!other || !other->IsInWorld()) {
    EndShove();
    return;
  }
  Transform& t = GetTransform();
  const Vector3 at = t.Position();
  // Ahead of the shover or already behind it: out of its way.
  const float pastEnds = HalfWidthAlong(shoveAlong_) + kShoveClearanceM;
  const Collider::Span length = other->SpanAlong(shoveAlong_);
  const float along = Vector3::Dot(at, shoveAlong_);
  const float edge = other->SpanAlong(shoveAcross_).max + HalfWidthAlong(shoveAcross_) + kShoveClearanceM;
  const float left = edge - Vector3::Dot(at, shoveAcross_);
  if (left <= 0 || along < length.min - pastEnds || along > length.max + pastEnds) {
    EndShove();
    return;
  }
  // The agent follows the body over the mesh and holds it there: a pedestrian pushed against
  // a wall or a kerb stays on its side of it.
  t.SetPosition(at + shoveAcross_ * std::min(left, shoveSpeed_ * dt));
  shoveLeft_ -= dt;
  if (shoveLeft_ <= 0) EndShove();
}

void AICharacterControl::EndShove() {
  shoveLeft_ = 0;
  shovedBy_ = nullptr;
  // One that stood off the mesh when it was struck goes back onto it, to wander again.
  NavMeshAgent* a = agent.Get();
  if (!a || !a->IsActiveAndEnabled() || a->IsOnNavMesh()) return;
  NavMeshHit hit;
  if (NavMesh::SamplePosition(GetTransform().Position(), hit, kRejoinRadiusM, a->AreaMask())) a->Warp(hit.position);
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
