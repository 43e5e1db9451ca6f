#include "freedrive/TrafficManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "freedrive/PlayerCarSpawner.h"
#include "freedrive/TrafficKeepOut.h"
#include "game/GameTags.h"
#include "game/MissionStatus.h"
#include "platform/Debug.h"
#include "platform/Object.h"
#include "platform/Time.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace {

constexpr float kKmh = 1.0f / 3.6f;
constexpr float kAtRest = 0.05f;  // m/s
constexpr float kOnStopLine = 0.25f;  // metres
// People this far beside a car's path, beyond its side, make it stop for them: near enough
// to step in front of it, far enough that those on the sidewalk do not.
constexpr float kPeopleMarginM = 0.5f;
constexpr float kNearbyCheckSeconds = 0.5f;  // how often the cars near the bus are counted
constexpr float kViewHalfAngleDegrees = 50.0f;  // of the camera's view, across the ground
constexpr float kNoPerson = std::numeric_limits<float>::infinity();
// A bus driving toward a crossing is about to take it when this near its square, metres, or
// when it would reach the square within this many seconds.
constexpr float kBusApproachM = 10.0f;
constexpr float kBusApproachSeconds = 4.0f;
constexpr float kBusMovingMs = 1.0f;  // slower, a bus short of a crossing is waiting, not taking it

Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

// Two rectangles on the ground, each a centre, a unit axis along it and its half sizes along
// and across that axis, overlap: no axis of either separates them.
bool RectanglesOverlap(Vector3 c1, Vector3 u1, float along1, float across1, Vector3 c2, Vector3 u2, float along2,
                       float across2) {
  const Vector3 v1{u1.z, 0, -u1.x}, v2{u2.z, 0, -u2.x};
  const Vector3 d = Flat(c2 - c1);
  for (const Vector3& axis : {u1, v1, u2, v2}) {
    const float r1 = along1 * std::fabs(Vector3::Dot(u1, axis)) + across1 * std::fabs(Vector3::Dot(v1, axis));
    const float r2 = along2 * std::fabs(Vector3::Dot(u2, axis)) + across2 * std::fabs(Vector3::Dot(v2, axis));
    if (std::fabs(Vector3::Dot(d, axis)) > r1 + r2) return false;
  }
  return true;
}

}  // namespace

void TrafficManager::OnEnable() {
  if (!spawned_) TrySpawn();
}

void TrafficManager::TrySpawn() {
  if (WaitForPlayer && !FindPlayer()) return;
  Spawn();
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
  CloseKeptOutLanes();
  if (CarTemplates.empty() || Settings.cars <= 0) return;

  // One car a lane at most, on open lanes in a random order, those round the bus first, none
  // near the bus.
  const GameObject* player = FindPlayer();
  const Vector3 playerAt = player ? player->GetTransform().Position() : Vector3(1e9f, 0, 1e9f);
  std::vector<int> order;
  for (size_t i = 0; i < Network.lanes.size(); ++i) {
    if (!closed_[i]) order.push_back(static_cast<int>(i));
  }
  std::shuffle(order.begin(), order.end(), random_);
  auto middle = [this](int lane) {
    const TrafficLane& l = Network.lanes[static_cast<size_t>(lane)];
    return (l.start + l.end) * 0.5f;
  };
  std::stable_partition(order.begin(), order.end(), [&](int lane) {
    return Vector3::Distance(Flat(middle(lane)), Flat(playerAt)) <= Settings.nearbyRadiusM;
  });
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
    o.SetTag(GameTags::Vehicle);
    car.object = o;
    cars_.push_back(car);
  }
  if (static_cast<int>(cars_.size()) < Settings.cars) {
    Debug::Log("TrafficManager: room for " + std::to_string(cars_.size()) + " of " + std::to_string(Settings.cars) +
               " cars");
  }
}

void TrafficManager::CloseKeptOutLanes() {
  closed_.assign(Network.lanes.size(), false);
  const std::vector<TrafficKeepOut*> areas = Object::FindObjectsOfType<TrafficKeepOut>();
  // A car's footprint along the whole lane, a little longer than the lane at each end.
  const float along = Settings.carLengthM * 0.5f;
  const float across = Settings.carWidthM * 0.5f;
  for (size_t i = 0; i < Network.lanes.size(); ++i) {
    const TrafficLane& l = Network.lanes[i];
    for (const TrafficKeepOut* area : areas) {
      const Transform& t = area->GetTransform();
      const Vector3 forward = Flat(t.Forward()).Normalized();
      if (RectanglesOverlap((l.start + l.end) * 0.5f, Flat(l.Direction()).Normalized(), l.Length() * 0.5f + along,
                            across, t.Position(), forward, area->halfLengthM, area->halfWidthM)) {
        closed_[i] = true;
        break;
      }
    }
  }
}

GameObject* TrafficManager::FindPlayer() {
  if (GameObject* p = Player.Get()) return p;
  if (PlayerCarSpawner* spawner = PlayerCarSpawner::instance.Get()) Player = spawner->SpawnedCar;
  if (!Player) {
    if (VehicleController* bus = MissionStatus::Current().bus.Get()) Player = bus->GetGameObject();
  }
  return Player.Get();
}

int TrafficManager::ChooseNext(int lane) {
  const TrafficLane& l = Network.lanes[static_cast<size_t>(lane)];
  const std::vector<int>& out = Network.crossings[static_cast<size_t>(l.to)].lanesOut;
  // Never onto a closed lane, and never straight back where it came from unless the street
  // ends there (or every other way is closed).
  std::vector<int> choices, back;
  for (int o : out) {
    if (closed_[static_cast<size_t>(o)]) continue;
    (Network.lanes[static_cast<size_t>(o)].to != l.from ? choices : back).push_back(o);
  }
  if (choices.empty()) choices = back;
  if (choices.empty()) choices = out;  // a crossing with every way out closed: nothing better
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

// The bus's middle is behind the car's and it heads the car's way.
bool TrafficManager::BusFollows(const Car& car) const {
  const Vector3 h = Flat(car.heading).Normalized();
  return busSeen_ && Vector3::Dot(Flat(busPoints_[2] - car.position), h) < 0 && Vector3::Dot(busForward_, h) > 0.7f;
}

// The bus stands on the crossing, or drives toward it and would be on it within a few seconds;
// a bus following this car to the crossing is not in its way.
bool TrafficManager::BusTakesCrossing(const Car& car, int crossing) const {
  if (!busSeen_ || BusFollows(car)) return false;
  const TrafficCrossing& c = Network.crossings[static_cast<size_t>(crossing)];
  if (PlayerNear(c.center, c.halfSize)) return true;
  // A bus standing short of the crossing (in the queue for it, behind a car that waits its
  // turn there) is not about to take it: waiting for it would hold the queue for good.
  if (busSpeed_ < kBusMovingMs) return false;
  const Vector3 to = Flat(c.center - busPoints_[2]);
  if (Vector3::Dot(to, busForward_) <= 0) return false;  // driving away from it
  const float approach = std::max(kBusApproachM, busSpeed_ * kBusApproachSeconds);
  return PlayerNear(c.center, c.halfSize + approach);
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
  // A bus that follows the car is left behind: one that has run up onto the car's back would
  // otherwise hold it there for good.
  if (busSeen_ && !BusFollows(me)) {
    for (const Vector3& point : busPoints_) consider(point, PlayerHalfWidthM, PlayerHalfWidthM);
  }
  if (!me.crossing) {
    const TrafficLane& lane = Network.lanes[static_cast<size_t>(me.lane)];
    float toLine = lane.Length() - me.along;
    // A bus on the crossing ahead, or about to take it, swings wide through its turn: the car
    // waits further back to leave it the corner. Not for a bus behind the car, which waits
    // for the car to go first.
    if (BusTakesCrossing(me, lane.to)) toLine -= BusTurnRoomM;
    free = std::min(free, toLine + Settings.gapM);  // the gap is kept to things, not to the line
  }
  return std::min(free, PersonAhead(self) - halfLength);
}

// Metres along this car's path from its centre to the nearest person in or beside it (to the
// person's edge), looking as far as the driver looks; infinity when nobody is there. The path
// runs on to the lane's stop line, over the next crossing's curve and along the lane beyond.
float TrafficManager::PersonAhead(size_t self) const {
  const Car& me = cars_[self];
  const float look = Settings.lookAheadM + Settings.carLengthM;
  // Most people are far from most cars: the path is worked out only for a car someone is near.
  const Vector3 here = Flat(me.position);
  std::vector<const Person*>& near = nearScratch_;
  near.clear();
  ForPeopleNear(here, [&](const Person& p) {
    const float reach = look + p.radius;
    if ((Flat(p.position) - here).SqrMagnitude() <= reach * reach) near.push_back(&p);
  });
  if (near.empty()) return kNoPerson;

  constexpr int kCurveSteps = 8;
  Vector3 path[kCurveSteps + 3];
  int points = 0;
  path[points++] = me.position;
  float t0 = 0;
  if (me.crossing) {
    t0 = std::clamp(me.along / CurveLength(me), 0.0f, 1.0f);
  } else {
    path[points++] = Network.lanes[static_cast<size_t>(me.lane)].end;
  }
  for (int i = 1; i <= kCurveSteps; ++i) {
    const float t = static_cast<float>(i) / kCurveSteps;
    if (t > t0) path[points++] = CurvePoint(me, t, nullptr);
  }
  path[points++] = Network.lanes[static_cast<size_t>(me.nextLane)].end;

  const float beside = Settings.carWidthM * 0.5f + kPeopleMarginM;
  float nearest = kNoPerson;
  for (const Person* person : near) {
    const Person& p = *person;
    const Vector3 at = Flat(p.position);
    float before = 0;  // path metres up to the segment
    for (int k = 0; k + 1 < points && before < look; ++k) {
      const Vector3 a = Flat(path[k]), b = Flat(path[k + 1]);
      const Vector3 ab = b - a;
      const float length = ab.Magnitude();
      if (length < 1e-4f) continue;
      const Vector3 dir = ab / length;
      const float s = Vector3::Dot(at - a, dir);
      // Behind the car's centre is no business of its driver; the segment's ends overlap
      // the next and the last one's so a corner leaves no gap.
      if ((k == 0 && s < 0) || s < -beside || s > length + beside) {
        before += length;
        continue;
      }
      const float side = std::fabs(Vector3::Dot(at - a, {dir.z, 0, -dir.x}));
      if (side <= beside + p.radius) {
        nearest = std::min(nearest, std::max(0.0f, before + std::clamp(s, 0.0f, length) - p.radius));
        break;
      }
      before += length;
    }
  }
  return nearest;
}

bool TrafficManager::MayCross(size_t self) const {
  if (!CouldCross(self)) return false;
  const Car& me = cars_[self];
  const int crossing = Network.lanes[static_cast<size_t>(me.lane)].to;
  // First come, first served among the cars that could go: one held up itself (the bus
  // stands at the start of the lane it wants) lets the others by rather than hold them.
  for (size_t i = 0; i < cars_.size(); ++i) {
    const Car& other = cars_[i];
    if (i == self || other.crossing || other.waitingSince < 0 || other.stoppedSeconds < Settings.stopSeconds) continue;
    if (Network.lanes[static_cast<size_t>(other.lane)].to != crossing) continue;
    if (other.waitingSince > me.waitingSince || (other.waitingSince == me.waitingSince && i > self)) continue;
    if (CouldCross(i)) return false;
  }
  return true;
}

bool TrafficManager::CouldCross(size_t self) const {
  const Car& me = cars_[self];
  if (me.stoppedSeconds < Settings.stopSeconds) return false;
  const int crossing = Network.lanes[static_cast<size_t>(me.lane)].to;
  if (holders_[static_cast<size_t>(crossing)] != -1) return false;
  if (BusTakesCrossing(me, crossing)) return false;
  // Room on the far side, so no car is ever left standing on the crossing.
  const float room = Settings.carLengthM + Settings.gapM;
  // Nobody on its way over: the zebras it crosses, the curve, the start of the lane beyond.
  if (PersonAhead(self) < CurveLength(me) + room + Settings.carLengthM * 0.5f) return false;
  for (size_t i = 0; i < cars_.size(); ++i) {
    const Car& other = cars_[i];
    if (i != self && !other.crossing && other.lane == me.nextLane && other.along < room) return false;
  }
  return !PlayerNear(Network.lanes[static_cast<size_t>(me.nextLane)].start, room * 0.5f);
}

bool TrafficManager::InView(Vector3 point) const {
  const GameObject* view = View.Get();
  if (!view) return false;
  const Transform& t = view->GetTransform();
  const Vector3 forward = Flat(t.Forward()).Normalized();
  const Vector3 to = Flat(point - t.Position());
  if (to.SqrMagnitude() < 1e-4f || forward.SqrMagnitude() < 1e-4f) return true;
  return Vector3::Dot(to.Normalized(), forward) > std::cos(kViewHalfAngleDegrees * Mathf::Deg2Rad);
}

void TrafficManager::GatherPeople() {
  people_.clear();
  const NavMeshSystem* navigation = NavMeshSystem::Current();
  if (!navigation) return;
  float widest = 0;
  for (const NavMeshAgent* agent : navigation->Agents()) {
    people_.push_back({agent->GetTransform().Position(), agent->Radius(), 0, 0});
    widest = std::max(widest, agent->Radius());
  }
  // Anyone a driver can see is then in the car's square or one beside it.
  peopleCellM_ = Settings.lookAheadM + Settings.carLengthM + widest + 1.0f;
  for (Person& p : people_) {
    p.cellX = static_cast<int>(std::floor(p.position.x / peopleCellM_));
    p.cellZ = static_cast<int>(std::floor(p.position.z / peopleCellM_));
  }
  std::sort(people_.begin(), people_.end(),
            [](const Person& a, const Person& b) { return a.cellX != b.cellX ? a.cellX < b.cellX : a.cellZ < b.cellZ; });
}

template <class F>
void TrafficManager::ForPeopleNear(Vector3 point, F&& visit) const {
  if (!std::isfinite(point.x) || !std::isfinite(point.z)) return;
  const int x = static_cast<int>(std::floor(point.x / peopleCellM_));
  const int z = static_cast<int>(std::floor(point.z / peopleCellM_));
  auto before = [](const Person& p, std::pair<int, int> cell) {
    return p.cellX != cell.first ? p.cellX < cell.first : p.cellZ < cell.second;
  };
  for (int cx = x - 1; cx <= x + 1; ++cx) {
    auto from = std::lower_bound(people_.begin(), people_.end(), std::pair{cx, z - 1}, before);
    auto to = std::lower_bound(from, people_.end(), std::pair{cx, z + 2}, before);
    for (auto it = from; it != to; ++it) visit(*it);
  }
}

// Keeps Settings.nearbyCars cars within Settings.nearbyRadiusM of the bus: cars out of that
// ring, the farthest and those out of the camera's view first, are taken off their lanes and
// put down again on free spots of open lanes between the clear radius and the ring's edge,
// out of view first.
void TrafficManager::KeepNearby() {
  const GameObject* player = Player.Get();
  if (!player || Settings.nearbyCars <= 0 || cars_.empty()) return;
  const Vector3 at = Flat(player->GetTransform().Position());
  std::vector<Far>& far = farScratch_;
  far.clear();
  // A car counts as near only if it cannot drive out of the ring before the next count.
  const float counted = Settings.nearbyRadiusM - Settings.cruiseSpeedKmh * kKmh * kNearbyCheckSeconds;
  int near = 0;
  for (size_t i = 0; i < cars_.size(); ++i) {
    const float d = Vector3::Distance(Flat(cars_[i].position), at);
    if (d <= counted) ++near;
    if (d > Settings.nearbyRadiusM) far.push_back({i, InView(cars_[i].position), d});
  }
  int need = Settings.nearbyCars - near;
  if (need <= 0 || far.empty()) return;
  std::sort(far.begin(), far.end(), [](const Far& a, const Far& b) {
    return a.seen != b.seen ? !a.seen : a.distance > b.distance;
  });

  // Free spots: a fifth of the way along an open lane and on, each clear of every car by
  // a car's length and two gaps, inside the ring round the bus (a car length short of its
  // edge, so a spot counts as near however the car then drives).
  std::vector<Spot>& spots = spotScratch_;
  spots.clear();
  const float room = Settings.carLengthM + 2 * Settings.gapM + 2.0f;
  const float outer = Settings.nearbyRadiusM - Settings.carLengthM;
  for (size_t lane = 0; lane < Network.lanes.size(); ++lane) {
    if (closed_[lane]) continue;
    const TrafficLane& l = Network.lanes[lane];
    if (l.Length() < Settings.carLengthM + 2 * Settings.gapM) continue;
    for (float f : {0.2f, 0.4f, 0.6f, 0.8f}) {
      const float along = l.Length() * f;
      const Vector3 p = l.start + l.Direction() * along;
      const float d = Vector3::Distance(Flat(p), at);
      if (d < ClearRadiusM || d > outer) continue;
      spots.push_back({static_cast<int>(lane), along, p, InView(p)});
    }
  }
  std::shuffle(spots.begin(), spots.end(), random_);
  std::stable_partition(spots.begin(), spots.end(), [](const Spot& s) { return !s.seen; });

  size_t next = 0;
  for (const Spot& spot : spots) {
    if (need <= 0 || next >= far.size()) break;
    bool clear = true;
    for (const Car& c : cars_) {
      if (Vector3::Distance(Flat(c.position), Flat(spot.position)) < room) {
        clear = false;
        break;
      }
    }
    if (!clear) continue;
    Car& car = cars_[far[next++].car];
    if (car.crossing) {
      holders_[static_cast<size_t>(Network.lanes[static_cast<size_t>(car.lane)].to)] = -1;
    }
    car.lane = spot.lane;
    car.along = spot.along;
    car.crossing = false;
    car.speed = 0;
    car.stoppedSeconds = 0;
    car.waitingSince = -1;
    car.nextLane = ChooseNext(car.lane);
    Place(car);
    --need;
  }
}

void TrafficManager::Update() {
  if (!spawned_) TrySpawn();
  if (!networkOk_) return;
  FindPlayer();
  const float dt = Time::DeltaTime();
  if (dt <= 0) return;
  nearbyCheckSeconds_ -= dt;
  if (nearbyCheckSeconds_ <= 0) {
    nearbyCheckSeconds_ = kNearbyCheckSeconds;
    KeepNearby();
  }
  GatherPeople();
  // The bus as points along its length, each as wide as the bus.
  busSeen_ = false;
  if (const GameObject* p = Player.Get()) {
    const Transform& t = p->GetTransform();
    const Vector3 at = t.Position(), f = Flat(t.Forward()).Normalized();
    const float k[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
    for (size_t i = 0; i < busPoints_.size(); ++i) busPoints_[i] = at + f * (k[i] * PlayerHalfLengthM);
    busForward_ = f;
    const Rigidbody* body = p->GetComponent<Rigidbody>();
    busSpeed_ = body ? Flat(body->Velocity()).Magnitude() : 0.0f;
    busSeen_ = true;
  }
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
    if (step > 0) Place(car);  // a car at rest stays put, and its body with it
  }
}
