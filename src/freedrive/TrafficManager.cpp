#include "freedrive/TrafficManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "freedrive/PlayerCarSpawner.h"
#include "platform/Debug.h"
#include "platform/Object.h"
#include "platform/Time.h"

namespace {

constexpr float kKmh = 1.0f / 3.6f;
constexpr float kAtRest = 0.05f;  // m/s
constexpr float kOnStopLine = 0.25f;  // metres

Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

}  // namespace

void TrafficManager::OnEnable() {
  if (!spawned_) Spawn();
}

void TrafficManager::Spawn() {
  spawned_ = true;
  std::string error;
  networkOk_ = Network.IsValid(error);
  if (!networkOk_) {
    Debug::LogError("TrafficManager: " + error + "; no traffic");
    return;
  }
  random_.seed(Settings.seed);
  holders_.assign(Network.crossings.size(), -1);
  if (CarTemplates.empty() || Settings.cars <= 0) return;

  // One car a lane at most, on lanes in a random order, none near the bus.
  std::vector<int> order(Network.lanes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::shuffle(order.begin(), order.end(), random_);
  const GameObject* player = FindPlayer();
  const Vector3 playerAt = player ? player->GetTransform().Position() : Vector3(1e9f, 0, 1e9f);
  for (int lane : order) {
    if (static_cast<int>(cars_.size()) >= Settings.cars) break;
    const TrafficLane& l = Network.lanes[static_cast<size_t>(lane)];
    if (l.Length() < Settings.carLengthM + 2 * Settings.gapM) continue;
    Car car;
    car.lane = lane;
    car.along = l.Length() * 0.5f;
    car.position = l.start + l.Direction() * car.along;
    if (Vector3::Distance(Flat(car.position), Flat(playerAt)) < ClearRadiusM) continue;
    car.nextLane = ChooseNext(lane);
    car.heading = l.Direction();
    const Template& t = CarTemplates[cars_.size() % CarTemplates.size()];
    GameObject& o = Object::Instantiate(t, car.position, Quaternion::LookRotation(car.heading), &GetTransform());
    car.object = o;
    cars_.push_back(car);
  }
  if (static_cast<int>(cars_.size()) < Settings.cars) {
    Debug::Log("TrafficManager: room for " + std::to_string(cars_.size()) + " of " + std::to_string(Settings.cars) +
               " cars");
  }
}

GameObject* TrafficManager::FindPlayer() {
  if (GameObject* p = Player.Get()) return p;
  if (PlayerCarSpawner* spawner = PlayerCarSpawner::instance.Get()) Player = spawner->SpawnedCar;
  return Player.Get();
}

int TrafficManager::ChooseNext(int lane) {
  const TrafficLane& l = Network.lanes[static_cast<size_t>(lane)];
  const std::vector<int>& out = Network.crossings[static_cast<size_t>(l.to)].lanesOut;
  // Never straight back where it came from, unless the street ends there.
  std::vector<int> choices;
  for (int o : out) {
    if (Network.lanes[static_cast<size_t>(o)].to != l.from) choices.push_back(o);
  }
  if (choices.empty()) choices = out;
  std::uniform_int_distribution<size_t> pick(0, choices.size() - 1);
  return choices[pick(random_)];
}

// The curve over a crossing: from the stop line of `lane` to the start of `nextLane`, bent
// round the point where the two lanes' lines meet (a straight crossing is a straight line).
Vector3 TrafficManager::CurvePoint(const Car& car, float t, Vector3* tangent) const {
  const TrafficLane& in = Network.lanes[static_cast<size_t>(car.lane)];
  const TrafficLane& out = Network.lanes[static_cast<size_t>(car.nextLane)];
  const Vector3 p0 = in.end, p2 = out.start;
  const Vector3 d0 = in.Direction(), d2 = out.Direction();
  Vector3 k = (p0 + p2) * 0.5f;
  const float cross = d0.x * d2.z - d0.z * d2.x;
  if (std::fabs(cross) > 0.2f) {
    // p0 + d0 * u = p2 - d2 * v, solved on the ground plane.
    const Vector3 w = p2 - p0;
    const float u = (w.x * d2.z - w.z * d2.x) / cross;
    k = p0 + d0 * u;
  }
  const float s = 1.0f - t;
  if (tangent) {
    const Vector3 d = (k - p0) * (2 * s) + (p2 - k) * (2 * t);
    *tangent = d.SqrMagnitude() > 1e-8f ? d.Normalized() : d2;
  }
  return p0 * (s * s) + k * (2 * s * t) + p2 * (t * t);
}

float TrafficManager::CurveLength(const Car& car) const {
  float length = 0;
  Vector3 last = CurvePoint(car, 0, nullptr);
  for (int i = 1; i <= 8; ++i) {
    const Vector3 p = CurvePoint(car, static_cast<float>(i) / 8.0f, nullptr);
    length += Vector3::Distance(last, p);
    last = p;
  }
  return std::max(length, 0.1f);
}

void TrafficManager::Place(Car& car) {
  if (car.crossing) {
    car.position = CurvePoint(car, std::clamp(car.along / CurveLength(car), 0.0f, 1.0f), &car.heading);
  } else {
    const TrafficLane& l = Network.lanes[static_cast<size_t>(car.lane)];
    car.heading = l.Direction();
    car.position = l.start + car.heading * car.along;
  }
  if (GameObject* o = car.object.Get()) {
    o->GetTransform().SetPosition(car.position);
    o->GetTransform().SetRotation(Quaternion::LookRotation(car.heading));
  }
}

bool TrafficManager::PlayerNear(Vector3 center, float halfSize) const {
  const GameObject* p = Player.Get();
  if (!p) return false;
  const Vector3 d = Flat(p->GetTransform().Position() - center);
  const float reach = halfSize + PlayerHalfLengthM;
  return std::fabs(d.x) < reach && std::fabs(d.z) < reach;
}

// Metres this car may still drive before it touches what is ahead of it in its path: the cars
// and the bus in a corridor as wide as the car along its heading, and the stop line.
float TrafficManager::FreeAhead(size_t self) const {
  const Car& me = cars_[self];
  const Vector3 h = Flat(me.heading).Normalized();
  const Vector3 right{h.z, 0, -h.x};
  const float halfLength = Settings.carLengthM * 0.5f;
  const float halfWidth = Settings.carWidthM * 0.5f;
  float free = Settings.lookAheadM;
  auto consider = [&](Vector3 point, float otherHalfLength, float otherHalfWidth) {
    const Vector3 d = Flat(point - me.position);
    const float ahead = Vector3::Dot(d, h);
    if (ahead <= 0 || ahead > Settings.lookAheadM + otherHalfLength) return;
    if (std::fabs(Vector3::Dot(d, right)) > halfWidth + otherHalfWidth + 0.3f) return;
    free = std::min(free, ahead - halfLength - otherHalfLength);
  };
  for (size_t i = 0; i < cars_.size(); ++i) {
    if (i == self) continue;
    const Car& other = cars_[i];
    if (me.crossing) {
      // On a crossing, which it holds alone, only the lane it joins can be in its way: the
      // cars at the other stop lines stand beside its curve, never on it.
      if (other.crossing || other.lane != me.nextLane) continue;
    } else if (Vector3::Dot(other.heading, h) < -0.7f) {
      continue;  // oncoming cars keep to their own lane
    }
    consider(other.position, halfLength, halfWidth);
  }
  if (const GameObject* p = Player.Get()) {
    const Transform& t = p->GetTransform();
    const Vector3 f = Flat(t.Forward()).Normalized();
    // The bus as points along its length, each as wide as the bus.
    for (float k : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
      consider(t.Position() + f * (k * PlayerHalfLengthM), PlayerHalfWidthM, PlayerHalfWidthM);
    }
  }
  if (!me.crossing) {
    const float toLine = Network.lanes[static_cast<size_t>(me.lane)].Length() - me.along;
    free = std::min(free, toLine + Settings.gapM);  // the gap is kept to things, not to the line
  }
  return free;
}

bool TrafficManager::MayCross(size_t self) const {
  const Car& me = cars_[self];
  if (me.stoppedSeconds < Settings.stopSeconds) return false;
  const int crossing = Network.lanes[static_cast<size_t>(me.lane)].to;
  if (holders_[static_cast<size_t>(crossing)] != -1) return false;
  const TrafficCrossing& c = Network.crossings[static_cast<size_t>(crossing)];
  if (PlayerNear(c.center, c.halfSize)) return false;
  // Room on the far side, so no car is ever left standing on the crossing.
  const float room = Settings.carLengthM + Settings.gapM;
  for (size_t i = 0; i < cars_.size(); ++i) {
    const Car& other = cars_[i];
    if (i != self && !other.crossing && other.lane == me.nextLane && other.along < room) return false;
  }
  if (PlayerNear(Network.lanes[static_cast<size_t>(me.nextLane)].start, room * 0.5f)) return false;
  // First come, first served among the cars that could go.
  for (size_t i = 0; i < cars_.size(); ++i) {
    const Car& other = cars_[i];
    if (i == self || other.crossing || other.waitingSince < 0 || other.stoppedSeconds < Settings.stopSeconds) continue;
    if (Network.lanes[static_cast<size_t>(other.lane)].to != crossing) continue;
    if (other.waitingSince < me.waitingSince || (other.waitingSince == me.waitingSince && i < self)) return false;
  }
  return true;
}

void TrafficManager::Update() {
  if (!networkOk_) return;
  FindPlayer();
  const float dt = Time::DeltaTime();
  if (dt <= 0) return;
  const float cruise = Settings.cruiseSpeedKmh * kKmh;
  const float turn = Settings.turnSpeedKmh * kKmh;
  for (size_t i = 0; i < cars_.size(); ++i) {
    Car& car = cars_[i];
    const float free = FreeAhead(i);
    // No faster than the road allows, than the speed from which it still stops with its gap
    // kept, or than closes the room ahead within the headway.
    const float room = std::max(0.0f, free - Settings.gapM);
    float limit = std::min(car.crossing ? turn : cruise, std::sqrt(2.0f * Settings.brakingMs2 * room));
    if (Settings.headwaySeconds > 0) limit = std::min(limit, room / Settings.headwaySeconds);
    // Within a few centimetres of its gap a car holds still instead of creeping up to it.
    if (room < 0.05f) limit = 0;
    car.speed = std::min(limit, car.speed + Settings.accelerationMs2 * dt);
    const float step = std::min(car.speed * dt, std::max(0.0f, free - Settings.gapM));
    car.speed = step / dt;  // what it really drove, so a car held at its gap reads at rest
    car.along += step;

    if (!car.crossing) {
      const TrafficLane& lane = Network.lanes[static_cast<size_t>(car.lane)];
      const bool onLine = lane.Length() - car.along <= kOnStopLine;
      if (onLine) {
        car.along = std::min(car.along, lane.Length());
        if (car.waitingSince < 0) car.waitingSince = Time::GameTime();
        if (car.speed <= kAtRest || step <= kAtRest * dt) {
          car.speed = 0;
          car.stoppedSeconds += dt;
        }
        if (MayCross(i)) {
          holders_[static_cast<size_t>(lane.to)] = static_cast<int>(i);
          car.crossing = true;
          car.along = 0;
          car.stoppedSeconds = 0;
          car.waitingSince = -1;
        }
      }
    } else if (car.along >= CurveLength(car)) {
      const float over = car.along - CurveLength(car);
      holders_[static_cast<size_t>(Network.lanes[static_cast<size_t>(car.lane)].to)] = -1;
      car.crossing = false;
      car.lane = car.nextLane;
      car.along = over;
      car.nextLane = ChooseNext(car.lane);
    }
    Place(car);
  }
}
