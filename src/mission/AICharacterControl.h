// A pedestrian: wanders the navigation mesh, and dies under a vehicle: ragdoll, death sound,
// one more kill for the mission, removed 10 seconds later.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/audio/AudioClip.h"
#include "platform/characters/HumanoidMotor.h"
#include "platform/navigation/NavMeshAgent.h"

class AICharacterControl : public Behaviour {
 public:
  Handle<NavMeshAgent> agent;         // found at start on this object or its children
  Handle<HumanoidMotor> character;    // the body's motor
  Handle<GameObject> playerRoot;      // root of the ragdoll bones
  std::vector<std::shared_ptr<const AudioClip>> deathSoundClips;
  Vector3 minBoundsPoint;
  Vector3 maxBoundsPoint;
  float boundsSize = -std::numeric_limits<float>::infinity();

  static constexpr float kKillSpeed = 10.0f;      // m/s of a "PlayerCollider" body
  static constexpr float kRemoveAfterSeconds = 10.0f;

  // The wander step: a new random destination once the pedestrian has nearly stopped.
  virtual void MuckAbout();
  // A random point of the navigation mesh, or nullopt when the drawn point found none close
  // enough (the next frame draws again).
  std::optional<Vector3> GetRandomTargetPoint();
  // true: the ragdoll's bodies fall freely and their colliders are on; false: they follow the
  // animated body, colliders off.
  void DisableRagdoll(bool active);
  bool IsDead() const { return dead_; }

 protected:
  void Start() override;
  void Update() override;
  void OnCollisionEnter(Collision& collision) override;

 private:
  void Die();
  bool dead_ = false;
};
