// The city's traffic: cars that drive the lanes of a TrafficNetwork at a cruising speed,
// keep their distance from whatever is ahead of them in their lane (another car, the player's
// bus, a person on the road), come to a full stop at every crossing's stop line and cross one
// at a time when the crossing, its zebras and the lane beyond it are clear. They move only
// along lanes and the curves that join them, so they never leave the road, and never onto a
// lane closed by a TrafficKeepOut (a stop's bay, a zone where the bus must stop). Their bodies
// are kinematic and tagged "Vehicle", so the bus bumps into them and not they into it. The
// cars are made when the traffic is first switched on and belong to this object; cars left
// far from the bus are brought back to lanes around it, out of the camera's sight if they
// can be, so the streets near the player stay busy wherever the player drives.
#pragma once

#include <array>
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
  int nearbyCars = 20;           // kept within nearbyRadiusM of the bus [0, cars]
  float nearbyRadiusM = 150.0f;  // metres [> the clear radius]
  std::uint32_t seed = 11;       // the same seed gives the same traffic
};

class TrafficManager : public Behaviour {
 public:
  // ---- designer values ----
  TrafficNetwork Network;
  TrafficSettings Settings;
  std::vector<Template> CarTemplates;  // car i is made from CarTemplates[i % size]
  // The bus the cars stop behind; when empty, the free drive's spawned bus, else the bus of
  // the running mission.
  Handle<GameObject> Player;
  float PlayerHalfLengthM = 6.5f;  // of the bus's footprint
  float PlayerHalfWidthM = 1.3f;
  // Cars start, and are brought back, no nearer than this to the bus, metres.
  float ClearRadiusM = 25.0f;
  // A car nearing a crossing the bus is on or about to take stops this much short of its stop
  // line, metres [>= 0]: a long bus turning swings out over the corners of the crossing. No car
  // enters a crossing the bus is about to take.
  float BusTurnRoomM = 6.0f;
  // The player's camera: cars brought back near the bus appear outside its view when they can.
  Handle<GameObject> View;
  // No car is placed before the bus is known (a mission makes its bus when it starts).
  bool WaitForPlayer = false;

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
  struct Person {
    Vector3 position;
    float radius;
    int cellX, cellZ;  // square of the people grid it stands in
  };
  struct Far {  // a car out of the ring round the bus
    size_t car;
    bool seen;
    float distance;
  };
  struct Spot {  // where a car may be put down near the bus
    int lane;
    float along;
    Vector3 position;
    bool seen;
  };

  void TrySpawn();
  void Spawn();
  void CloseKeptOutLanes();
  int ChooseNext(int lane);
  void Place(Car& car);
  float CurveLength(const Car& car) const;
  Vector3 CurvePoint(const Car& car, float t, Vector3* tangent) const;
  float FreeAhead(size_t self) const;
  float PersonAhead(size_t self) const;
  bool MayCross(size_t self) const;
  // Everything MayCross asks but its turn among the cars waiting at the same crossing.
  bool CouldCross(size_t self) const;
  bool PlayerNear(Vector3 center, float halfSize) const;
  bool BusFollows(const Car& car) const;
  bool BusTakesCrossing(const Car& car, int crossing) const;
  bool InView(Vector3 point) const;
  void GatherPeople();
  // Calls visit(person) for everyone in the grid squares round `point` (every one nearer
  // than a square's side, and some farther).
  template <class F>
  void ForPeopleNear(Vector3 point, F&& visit) const;
  void KeepNearby();
  GameObject* FindPlayer();

  std::vector<Car> cars_;
  std::vector<int> holders_;
  std::vector<bool> closed_;  // by lane: a TrafficKeepOut closed it when the cars were placed
  // The people on foot this frame, by grid square (x, then z): a car looks only at those in
  // the squares round it. A square's side is as far as a driver looks, and a person's reach.
  std::vector<Person> people_;
  float peopleCellM_ = 1;
  mutable std::vector<const Person*> nearScratch_;  // PersonAhead's, kept to save allocating
  std::array<Vector3, 5> busPoints_;  // this frame's bus, as points along its length
  Vector3 busForward_;
  float busSpeed_ = 0;  // m/s
  bool busSeen_ = false;
  std::vector<Far> farScratch_;
  std::vector<Spot> spotScratch_;
  std::mt19937 random_;
  float nearbyCheckSeconds_ = 0;
  bool spawned_ = false;
  bool networkOk_ = false;
};
