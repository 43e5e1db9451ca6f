// The free drive's traffic: cars that drive the lanes of a TrafficNetwork at a cruising speed,
// keep their distance from whatever is ahead of them in their lane (another car or the
// player's bus), come to a full stop at every crossing's stop line and cross one at a time
// when the crossing and the lane beyond it are clear. They move only along lanes and the
// curves that join them, so they never leave the road; their bodies are kinematic, so the bus
// bumps into them and not they into it. The cars are made when the traffic is first switched
// on and belong to this object.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "freedrive/TrafficNetwork.h"
#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Template.h"

struct TrafficSettings {
  int cars = 24;                 // how many [0, 200]
  float cruiseSpeedKmh = 36;     // on a free lane [> 0]
  float turnSpeedKmh = 18;       // on a crossing's curve [> 0]
  float accelerationMs2 = 2.5f;  // [> 0]
  float brakingMs2 = 6.0f;       // a comfortable stop [> 0]
  float gapM = 3.0f;             // bumper to whatever is ahead, at rest [>= 0.5]
  float headwaySeconds = 1.0f;   // more gap per speed [>= 0]
  float stopSeconds = 0.6f;      // at rest on the stop line before crossing [>= 0]
  float lookAheadM = 45.0f;      // how far ahead a driver looks [> 0]
  float carLengthM = 4.4f;       // [> 0]
  float carWidthM = 1.9f;        // [> 0]
  std::uint32_t seed = 11;       // the same seed gives the same traffic
};

class TrafficManager : public Behaviour {
 public:
  // ---- designer values ----
  TrafficNetwork Network;
  TrafficSettings Settings;
  std::vector<Template> CarTemplates;  // car i is made from CarTemplates[i % size]
  // The bus the cars stop behind; when empty, the free drive's spawned bus.
  Handle<GameObject> Player;
  float PlayerHalfLengthM = 6.5f;  // of the bus's footprint
  float PlayerHalfWidthM = 1.3f;
  // Cars start no nearer than this to the bus, metres.
  float ClearRadiusM = 25.0f;

  // ---- reads for tests ----
  struct Car {
    Handle<GameObject> object;
    int lane = 0;          // the lane driven, or the one a crossing's curve leaves
    int nextLane = 0;      // the lane after the next crossing
    bool crossing = false;  // on the curve from `lane`'s stop line to `nextLane`'s start
    float along = 0;       // metres along the lane or the curve
    float speed = 0;       // m/s
    float stoppedSeconds = 0;  // at rest on the stop line
    double waitingSince = -1;  // game seconds it reached the stop line; -1 while driving
    Vector3 position;      // on the road surface
    Vector3 heading{0, 0, 1};
  };
  const std::vector<Car>& Cars() const { return cars_; }
  // The car holding each crossing, or -1.
  const std::vector<int>& CrossingHolders() const { return holders_; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Spawn();
  int ChooseNext(int lane);
  void Place(Car& car);
  float CurveLength(const Car& car) const;
  Vector3 CurvePoint(const Car& car, float t, Vector3* tangent) const;
  float FreeAhead(size_t self) const;
  bool MayCross(size_t self) const;
  bool PlayerNear(Vector3 center, float halfSize) const;
  GameObject* FindPlayer();

  std::vector<Car> cars_;
  std::vector<int> holders_;
  std::mt19937 random_;
  bool spawned_ = false;
  bool networkOk_ = false;
};
