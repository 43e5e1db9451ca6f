// A pedestrian: wanders the navigation mesh, and dies under a vehicle: ragdoll, death sound,
// one more kill for the mission, removed 10 seconds later. A living pedestrian stops nothing:
// its body takes no contact response, and whatever strikes it without killing it (a bus
// below the kill speed) shoves it sideways, out of that body's path, over the mesh.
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
#include "platform/physics/Collider.h"

class AICharacterControl : public Behaviour {
 public:
  Handle<NavMeshAgent> agent;         // found at start on this object or its children
  Handle<HumanoidMotor> character;    // the body's motor
  Handle<GameObject> playerRoot;      // root of the ragdoll bones
  std::vector<std::shared_ptr<const AudioClip>> deathSoundClips;
  Vector3 minBoundsPoint;
  Vector3 maxBoundsPoint;
  float boundsSize = -std::numeric_limits<float>::infinity();
  // How far (m, along each axis) from where it stands a wandering walker draws its next
  // destination: people walk round the blocks they are in, and a short path is cheap to
  // search and to follow. Infinity draws anywhere on the mesh.
  float wanderRadius = 40.0f;

  static constexpr float kKillSpeed = 10.0f;      // m/s of a "PlayerCollider" body
  static constexpr float kRemoveAfterSeconds = 10.0f;
  static constexpr float kCarStrikeSpeed = 0.5f;  // m/s a car must drive at a walker to run them over
  // A shove carries the pedestrian this far clear of the shover's side (m, beyond its own
  // half width), at the speed it was struck with held to these limits (m/s), for at most
  // kShoveSeconds; a pedestrian it left off the mesh rejoins it within kRejoinRadiusM.
  static constexpr float kShoveClearanceM = 0.5f;
  static constexpr float kMinShoveSpeed = 3.0f;
  static constexpr float kMaxShoveSpeed = 9.0f;
  static constexpr float kShoveSeconds = 1.0f;
  static constexpr float kRejoinRadiusM = 8.0f;  // wider than half a road
  // A walker that gets no kHeadwayM nearer its destination in kNoHeadwaySeconds of walking
  // gives it up and draws another.
  static constexpr float kHeadwayM = 1.0f;
  static constexpr float kNoHeadwaySeconds = 8.0f;

  // The wander step: a new random destination once the pedestrian has nearly stopped.
  virtual void MuckAbout();
  // A random point of the navigation mesh, or nullopt when the drawn point found none close
  // enough (the next frame draws again).
  std::optional<Vector3> GetRandomTargetPoint();
  // The same, drawn within wanderRadius of the walker (where the wander step walks to).
  std::optional<Vector3> GetNearbyTargetPoint();
  // true: the ragdoll's bodies fall freely and their colliders are on; false: they follow the
  // animated body, colliders off.
  void DisableRagdoll(bool active);
  bool IsDead() const { return dead_; }

 protected:
  void Start() override;
  void Update() override;
  void OnCollisionEnter(Collision& collision) override;
  // A car of the traffic (carried, as a living pedestrian is) touches one through its trigger.
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void Die();
  void WatchCar();
  // Measures the mesh's bounds once; false while there is no mesh.
  bool MeasureBounds();
  std::optional<Vector3> TargetPointIn(Vector3 min, Vector3 max);
  void WatchHeadway(NavMeshAgent& a, float remaining, float dt);
  Vector3 headwayGoal_;
  float bestRemaining_ = 0;
  float headwayFor_ = 0;  // s walked without getting nearer
  Handle<Collider> carTouching_;  // a car's bodywork touching this walker
  Vector3 carWas_;
  double carSeenAt_ = 0;
  // Starts a shove away from the body of this contact: sideways to the way it travels, to
  // the side with mesh to stand on (the nearer side when both have).
  void StepAside(const Collision& collision);
  // One frame of the shove; ends it once clear of the shover or when its time is up.
  void Shove(float dt);
  void EndShove();
  // Half the pedestrian's own width along `axis`, m.
  float HalfWidthAlong(Vector3 axis) const;

  bool dead_ = false;
  Handle<Collider> shovedBy_;
  Vector3 shoveAcross_;   // unit, on the ground: the way out
  Vector3 shoveAlong_;    // unit, on the ground: the way the shover travels
  float shoveSpeed_ = 0;  // m/s
  float shoveLeft_ = 0;   // s; 0 when not shoved
};
