// A walker on the navmesh: a DetourCrowd agent that follows paths, steers round other agents
// and moves (or, for characters driven by a motor, only advises) its object each frame.
// Enabled on an active object it joins the crowd at the nearest mesh point; disabled it leaves.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

class NavMeshSystem;

class NavMeshAgent : public Component {
 public:
  NavMeshAgent() = default;
  ~NavMeshAgent() override;

  // ---- path ----
  // Asks for a path to the mesh point nearest `target`. True when the request was made; false
  // when the agent is not on the mesh or no mesh lies near `target` (or it is not finite).
  bool SetDestination(Vector3 target);
  // Drops the path; the agent slows to a stop.
  void ResetPath();
  // The mesh point the current (or last) path leads to.
  Vector3 Destination() const { return destination_; }
  // A requested path is still being searched.
  bool PathPending() const;
  // The last path ends short of the destination (it is on another island).
  bool IsPathPartial() const;
  // Metres along the path still to walk: 0 with no destination, infinity while the path is
  // pending or when none was found. Exact when the path's end is within the next four
  // corners, else those corners plus a straight line on.
  float RemainingDistance() const;
  // Closer than this (m) to the destination counts as arrived: the path is dropped. [>= 0]
  float StoppingDistance() const { return stoppingDistance_; }
  void SetStoppingDistance(float metres) { stoppingDistance_ = metres < 0 ? 0 : metres; }

  // ---- motion ----
  // Where the path and the neighbours want the agent to go (m/s), after avoidance.
  Vector3 DesiredVelocity() const;
  // How it is moving now (m/s).
  Vector3 Velocity() const;
  // The agent's own position on the mesh (with UpdatePosition it is the object's too).
  Vector3 NextPosition() const;
  // Moves the agent to the mesh point nearest `position` at once, dropping its path.
  // False (and the agent off the mesh) when there is no mesh near it.
  bool Warp(Vector3 position);
  bool IsOnNavMesh() const { return crowd_ >= 0; }
  // Enabled, but every crowd was full: it stands where it is until a place frees, then joins.
  bool IsWaitingForCrowd() const { return waiting_; }

  // ---- settings ----
  float Speed() const { return speed_; }                    // m/s [>= 0]
  void SetSpeed(float metresPerSecond);
  float Acceleration() const { return acceleration_; }      // m/s^2 [>= 0]
  void SetAcceleration(float metresPerSecond2);
  float AngularSpeed() const { return angularSpeed_; }      // deg/s, turning with UpdateRotation
  void SetAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond < 0 ? 0 : degreesPerSecond; }
  float Radius() const { return radius_; }                  // m [> 0, <= the crowd's largest]
  void SetRadius(float metres);
  float Height() const { return height_; }                  // m [> 0]
  void SetHeight(float metres);
  // The agent moves its object's position each frame. Off: the object is moved by something
  // else (a character motor), and the agent follows the object instead.
  bool UpdatePosition() const { return updatePosition_; }
  void SetUpdatePosition(bool on) { updatePosition_ = on; }
  // The agent turns its object to face where it walks, at AngularSpeed.
  bool UpdateRotation() const { return updateRotation_; }
  void SetUpdateRotation(bool on) { updateRotation_ = on; }
  // Which polygons paths may cross: bit i allows area i. -1 is every area.
  int AreaMask() const { return areaMask_; }
  void SetAreaMask(int mask);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavMeshSystem;
  void PushParams();

  float speed_ = 3.5f;
  float acceleration_ = 8.0f;
  float angularSpeed_ = 120.0f;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float stoppingDistance_ = 0;
  bool updatePosition_ = true;
  bool updateRotation_ = true;
  int areaMask_ = -1;

  // Kept by NavMeshSystem.
  NavMeshSystem* system_ = nullptr;  // the one it registered with; used only while slot_ >= 0
  int crowd_ = -1;        // which crowd holds it (0 near, 1.. far buckets), -1 off the mesh
  int crowdIndex_ = -1;   // slot in that crowd
  int slot_ = -1;         // place in the system's list, -1 while not registered
  bool hasDestination_ = false;
  bool arrived_ = false;
  bool waiting_ = false;  // in the system's waiting list
  bool close_ = true;     // near the focus: steers at the settings' avoidance quality
  Vector3 destination_;
  Vector3 written_;       // position the system last gave the object
};
