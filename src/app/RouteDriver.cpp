#include "app/RouteDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/RunReport.h"
#include "content/CityBuilder.h"
#include "content/MissionCatalog.h"
#include "core/GamePlayController.h"
#include "freedrive/TrafficManager.h"
#include "game/MissionStatus.h"
#include "mission/AICharacterControl.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/Time.h"
#include "platform/navigation/NavMeshSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace {

float Kmh(float ms) { return ms * 3.6f; }
float Ms(float kmh) { return kmh / 3.6f; }

bool Frozen(const VehicleController& bus) {
  const Rigidbody* body = bus.GetComponent<Rigidbody>();
  return body && body->IsKinematic();
}

}  // namespace

RouteDriver::RouteDriver(Hands hands, const AutopilotTuning& tuning, RunReport& report)
    : hands_(hands), tuning_(tuning), report_(report) {}

RouteSettings RouteDriver::Gentle() const {
  // A bus driver takes the corners more gently than the streets' own limits allow.
  RouteSettings gentle;
  gentle.lateralAccel = tuning_.cornerAccelMs2;
  return gentle;
}

float RouteDriver::Begin(int mission) {
  const MissionCatalogData& data = CityBuilder::Missions();
  mission_ = mission;
  const MissionPlan& plan = data.missions[static_cast<size_t>(mission_)];
  route_ = RoutePath::ForMission(CityBuilder::City(), data, plan, Gentle());
  servedBefore_ = 0;
  backups_ = 0;
  blockedSince_ = -1;
  reverseUntil_ = -1;
  FindCrossings();
  along_ = 0;
  bestAlong_ = 0;
  stop_ = 0;
  phase_ = Phase::ToStop;
  phaseSince_ = Time::GameTime();
  wasFrozen_ = false;
  people_.clear();
  peopleFound_ = false;
  // The scene's traffic, when it is on (the switch acts as the scene starts).
  TrafficManager* traffic = Object::FindObjectOfType<TrafficManager>();
  traffic_ = traffic ? Handle<TrafficManager>(traffic) : Handle<TrafficManager>();
  driving_ = true;
  return route_.Length();
}

void RouteDriver::FindCrossings() {
  crossings_.clear();
  const std::vector<Rect2> zebras = CityBuilder::City().CrossingRects();
  for (const RoutePath::Point& p : route_.Points()) {
    for (const Rect2& r : zebras) {
      if (r.Contains(p.position.x, p.position.z)) {
        crossings_.push_back(p.distance);
        break;
      }
    }
  }
}

void RouteDriver::FindPeople() {
  // Every pedestrian walks on the navigation mesh: one more agent than counted may be a new
  // one (or a passenger), and only then is it worth a search.
  const NavMeshSystem* navigation = NavMeshSystem::Current();
  const int walkers = navigation ? navigation->RegisteredAgentCount() : 0;
  if (!peopleFound_ || walkers > walkersCounted_) {
    people_.clear();
    for (AICharacterControl* ai : Object::FindObjectsOfType<AICharacterControl>()) people_.emplace_back(ai);
    peopleFound_ = true;
  }
  walkersCounted_ = walkers;
}

bool RouteDriver::Replan(const VehicleController& bus) {
  // From the street the bus stands on (the lane nearest it that runs the way it faces).
  const size_t served = servedBefore_ + stop_;
  const MissionPlan& plan = CityBuilder::Missions().missions[static_cast<size_t>(mission_)];
  std::optional<RoutePath> route = RoutePath::Remaining(CityBuilder::City(), plan, static_cast<int>(served),
                                                        bus.GetTransform().Position(), bus.GetTransform().Forward(),
                                                        Gentle());
  if (!route) return false;
  route_ = std::move(*route);
  servedBefore_ = served;
  stop_ = 0;
  along_ = 0;
  bestAlong_ = 0;
  FindCrossings();
  return true;
}

VehicleInput RouteDriver::Give(const VehicleInput& wish) {
  wish_ = wish;
  given_ = hands_ == Hands::Keyboard ? keys_.Give(wish, Time::GameTime()) : wish;
  return given_;
}

void RouteDriver::Progress() {
  report_.Progress();
  backups_ = 0;
}

std::string RouteDriver::Describe(const VehicleController* bus, int boarded) const {
  static const char* const phases[] = {"driving to a stop", "waiting at a stop", "driving to the finish",
                                       "waiting at the finish"};
  const Rigidbody* body = bus ? bus->GetComponent<Rigidbody>() : nullptr;
  char detail[200];
  std::snprintf(detail, sizeof detail, " on mission %d, %s, %.0f of %.0f m, %.1f km/h (wants %.1f%s)%s, %d boarded",
                mission_, phases[static_cast<int>(phase_)], along_, route_.Length(), bus ? bus->SpeedKmh() : 0.0f,
                Kmh(wanted_), peopleLimit_ < kNoLimit * 0.1f ? ", someone ahead" : "",
                body && body->IsKinematic() ? ", frozen" : "", boarded);
  std::string where = detail;
  if (bus) {
    const Vector3 p = bus->GetTransform().Position();
    std::snprintf(detail, sizeof detail, ", bus at (%.1f, %.1f, %.1f) pedal %.2f steer %.2f", p.x, p.y, p.z,
                  bus->CurrentInput().throttle, bus->CurrentInput().steer);
    where += detail;
  }
  return where;
}

float RouteDriver::PeopleAhead(const VehicleController& bus) {
  // The slowest speed that still stops short of anyone on the bus's path.
  const AutopilotTuning& k = tuning_;
  const Transform& t = bus.GetTransform();
  const float halfLength = bus.Tuning.wheelbaseM * 0.5f + k.bumperM;
  const float halfWidth = k.corridorHalfWidthM;
  float limit = kNoLimit;
  for (const Handle<AICharacterControl>& h : people_) {
    const AICharacterControl* ai = h.Get();
    if (!ai || ai->IsDead() || !ai->GetGameObject().ActiveInHierarchy()) continue;
    const Vector3 local = t.InverseTransformPoint(ai->GetTransform().Position());
    const float ahead = local.z - halfLength;
    if (ahead < -k.personBehindM || ahead > k.personAheadM) continue;
    // The corridor widens a little ahead, where the bus's path may bend.
    if (std::fabs(local.x) > halfWidth + k.personMarginM + ahead * k.personWideningPerM) continue;
    const float room = std::max(0.0f, ahead - k.personGapM);
    limit = std::min(limit, std::sqrt(2.0f * k.peopleDecelMs2 * room));
  }
  // Cars of the traffic: stop a few metres behind one going the bus's way, as behind a person,
  // and one on a crossing; the others wait for the bus at the crossings, or pass in the other
  // lane.
  if (const TrafficManager* traffic = traffic_.Get(); traffic && traffic->IsActiveAndEnabled()) {
    const float carHalf = traffic->Settings.carLengthM * 0.5f;
    const Vector3 forward = t.Forward();
    const double now = Time::GameTime();
    bool crossingCarWaits = false;
    for (const TrafficManager::Car& car : traffic->Cars()) {
      if (!car.crossing && Vector3::Dot(car.heading, forward) < k.carSameWayCos) continue;
      // A car that has stopped on the crossing in front of the bus waits for the bus to get
      // out of its way: after a moment the bus goes on, backing off if it must, to let it by.
      if (car.crossing && car.speed < k.carStoppedMs) {
        crossingCarWaits = true;
        if (crossingCarSince_ >= 0 && now - crossingCarSince_ > k.crossingCarPatienceSeconds) continue;
      }
      const Vector3 local = t.InverseTransformPoint(car.position);
      const float ahead = local.z - halfLength - carHalf;
      if (ahead < -k.carBehindM || ahead > k.carAheadM) continue;
      if (std::fabs(local.x) > halfWidth + traffic->Settings.carWidthM * 0.5f + k.carMarginM + ahead * k.carWideningPerM) {
        continue;
      }
      const float room = std::max(0.0f, ahead - k.carGapM);
      limit = std::min(limit, std::sqrt(2.0f * k.peopleDecelMs2 * room));
    }
    if (!crossingCarWaits) {
      crossingCarSince_ = -1;
    } else if (crossingCarSince_ < 0) {
      crossingCarSince_ = now;
    }
  }
  return limit;
}

VehicleInput RouteDriver::Steer(const VehicleController& bus, float targetSpeed) {
  const AutopilotTuning& k = tuning_;
  const Transform& t = bus.GetTransform();
  const float v = bus.ForwardSpeed();
  // Keys act a moment after the driver decides: steer for where the bus will be by then.
  Vector3 position = t.Position();
  Quaternion rotation = t.Rotation();
  if (hands_ == Hands::Keyboard) {
    if (const Rigidbody* body = bus.GetComponent<Rigidbody>()) {
      const float ahead = static_cast<float>(KeyboardHands::kReactionSeconds);
      Vector3 velocity = body->Velocity();
      velocity.y = 0;
      position += velocity * ahead;
      rotation = Quaternion::AngleAxis(body->AngularVelocity().y * ahead * Mathf::Rad2Deg, Vector3::Up()) * rotation;
    }
  }
  // Pure pursuit from the rear axle toward a point on the route ahead.
  const float halfBase = bus.Tuning.wheelbaseM * 0.5f;
  const Vector3 forward = rotation * Vector3::Forward();
  const Vector3 rear = position - forward * halfBase;
  const float lookahead = std::clamp(k.aimBaseM + k.aimPerMs * std::fabs(v), k.aimMinM, k.aimMaxM);
  const Vector3 aim = route_.PointAt(route_.Project(rear, along_) + lookahead + halfBase);
  const Vector3 local = rotation.Inverse() * (aim - position);
  const Vector3 rearLocal{0, 0, -halfBase};
  const float dx = local.x - rearLocal.x, dz = local.z - rearLocal.z;
  const float ld = std::max(1.0f, std::sqrt(dx * dx + dz * dz));
  const float alpha = std::atan2(dx, dz);
  const float delta = std::atan(2.0f * bus.Tuning.wheelbaseM * std::sin(alpha) / ld) * Mathf::Rad2Deg;
  const float limit = std::max(k.leastSteerLimitDegrees, bus.SteerLimitDegrees(Kmh(std::fabs(v))));
  VehicleInput in;
  in.steer = std::clamp(delta / limit, -1.0f, 1.0f);
  const float err = targetSpeed - v;
  if (targetSpeed < k.standingWantMs && std::fabs(v) < k.standingMs) {
    in.handbrake = true;  // standing: held by the brakes
  } else if (err >= 0) {
    in.throttle = std::clamp(k.throttleBase + err * k.throttlePerMs, 0.0f, 1.0f);
  } else if (v < k.handbrakeBelowMs) {
    // Slow and asked to stop: the handbrake, so the pedal never engages reverse.
    in.handbrake = true;
  } else {
    in.throttle = std::clamp(err * k.brakePerMs, -1.0f, 0.0f);
  }
  return Give(in);
}

VehicleInput RouteDriver::Drive(const VehicleController& bus) {
  if (!driving_) return VehicleInput{};
  if (report_.Over()) return given_;  // the run has ended: the controls stay as they were
  const AutopilotTuning& k = tuning_;
  const MissionStatus& status = MissionStatus::Current();
  FindPeople();

  along_ = route_.Project(bus.GetTransform().Position(), along_);
  if (along_ > bestAlong_ + k.progressM) {
    bestAlong_ = along_;
    Progress();
  }
  const bool frozen = Frozen(bus);
  const std::vector<float>& stops = route_.StopDistances();
  const double now = Time::GameTime();
  VehicleInput in = given_;  // a frozen bus in a zone is given nothing new

  switch (phase_) {
    case Phase::ToStop:
    case Phase::ToFinish: {
      const float goal = phase_ == Phase::ToStop && stop_ < stops.size() ? stops[stop_] : route_.Length();
      const float left = goal - along_;
      float speed = std::sqrt(2.0f * k.stopDecelMs2 * std::max(0.0f, left - k.stopToleranceM * 0.5f));
      // Slow ahead of tighter stretches: the limit at each point ahead, less what braking
      // between here and there takes off.
      for (float d = 0; d <= k.speedLookAheadM; d += k.speedLookStepM) {
        const float lim = Ms(route_.SpeedLimitAt(along_ + d));
        speed = std::min(speed, std::sqrt(lim * lim + 2.0f * k.turnDecelMs2 * d));
      }
      // Over the crossings at a walking-safe speed: reached before the first zebra stripe.
      for (float d : crossings_) {
        if (d < along_ - k.crossingBehindM || d > along_ + k.crossingAheadM) continue;
        const float lim = Ms(k.crossingKmh);
        speed = std::min(speed, std::sqrt(lim * lim + 2.0f * k.turnDecelMs2 *
                                                          std::max(0.0f, d - along_ - k.crossingEarlyM)));
      }
      peopleLimit_ = PeopleAhead(bus);
      speed = std::min(speed, peopleLimit_);
      wanted_ = speed;
      const bool pushing = !frozen && speed > k.pushingWantMs && std::fabs(bus.ForwardSpeed()) < k.pushingMs &&
                           wish_.throttle > k.pushingThrottle;
      if (Unwedge(bus, now, pushing, in)) break;
      // In the zone and slow enough, the stop may take the bus before it has reached the
      // zone's middle: it is there.
      if ((left < k.stopToleranceM && std::fabs(bus.ForwardSpeed()) < k.arrivedMs) ||
          (frozen && phase_ == Phase::ToStop)) {
        phase_ = phase_ == Phase::ToStop ? Phase::AtStop : Phase::AtFinish;
        phaseSince_ = now;
        Progress();
        speed = 0;
      }
      in = Steer(bus, speed);
      break;
    }
    case Phase::AtStop: {
      const bool pushing = std::fabs(bus.ForwardSpeed()) < k.pushingMs && std::fabs(wish_.throttle) > k.pushingInZoneThrottle;
      if (!frozen && Unwedge(bus, now, pushing, in)) break;
      in = Hold(bus, stop_ < stops.size() ? stops[stop_] : route_.Length());
      if (frozen && !wasFrozen_) {
        report_.MissionLine(mission_, "boarding started");
        Progress();
      }
      const bool released = wasFrozen_ && !frozen;
      wasFrozen_ = frozen;
      // A boarding stop freezes the bus until its passengers are in; a parking stop leaves
      // it free: wait until its ring has filled and its passengers have boarded.
      bool leave = released;
      if (released) report_.MissionLine(mission_, "boarding complete");
      if (!leave && !frozen) {
        // The status names the first stop with passengers still to board: past this one, it
        // is done (a parking stop never freezes the bus; a boarding stop may have let it go
        // before the driver saw it held).
        const bool served = status.stop > static_cast<int>(servedBefore_ + stop_);
        if (served || (servedBefore_ + stop_ > 0 && now - phaseSince_ > k.parkingWaitSeconds)) leave = true;
      }
      if (leave) {
        ++stop_;
        phase_ = stop_ < stops.size() ? Phase::ToStop : Phase::ToFinish;
        phaseSince_ = now;
        wasFrozen_ = false;
        Progress();
      }
      break;
    }
    case Phase::AtFinish: {
      const bool pushing = std::fabs(bus.ForwardSpeed()) < k.pushingMs && std::fabs(wish_.throttle) > k.pushingInZoneThrottle;
      if (!frozen && Unwedge(bus, now, pushing, in)) break;
      in = Hold(bus, route_.Length());
      break;
    }
  }
  return in;
}

bool RouteDriver::Unwedge(const VehicleController& bus, double now, bool pushing, VehicleInput& in) {
  // Wedged against a kerb or a wall after a wide turn: back off a few metres, steering the
  // other way, and try again, as a driver would.
  const AutopilotTuning& k = tuning_;
  if (now < reverseUntil_) {
    VehicleInput back;
    back.throttle = bus.ForwardSpeed() > k.backUpRollingMs ? 0.0f : -k.backUpThrottle;
    back.handbrake = bus.ForwardSpeed() > k.backUpRollingMs;
    back.steer = reverseSteer_;
    in = Give(back);
    return true;
  }
  if (!pushing) {
    blockedSince_ = -1;
    return false;
  }
  if (blockedSince_ < 0) blockedSince_ = now;
  if (now - blockedSince_ <= k.blockedSeconds) return false;
  blockedSince_ = -1;
  // Backing away got nowhere often enough: R, and on from the lane the bus is put on.
  GamePlayController* run = GamePlayController::instance.Get();
  if (backups_ >= k.backUpsBeforeReset && run && run->ResetBus()) {
    report_.MissionLine(mission_, "wedged; reset the bus");
    backups_ = 0;
    if (Replan(bus)) {
      phase_ = phase_ == Phase::ToStop || phase_ == Phase::AtStop ? Phase::ToStop : Phase::ToFinish;
      phaseSince_ = now;
    } else {
      report_.MissionLine(mission_, "no way on from the reset; keeps its route");
    }
    in = Give(VehicleInput{});
    return true;
  }
  ++backups_;
  report_.MissionLine(mission_, "blocked; backing up");
  reverseUntil_ = now + k.backUpSeconds;
  reverseSteer_ = wish_.steer > 0 ? -1.0f : 1.0f;
  VehicleInput back;
  back.throttle = -k.backUpThrottle;
  back.steer = reverseSteer_;
  in = Give(back);
  return true;
}

VehicleInput RouteDriver::Hold(const VehicleController& bus, float goal) {
  // Stopped beside the zone rather than in it (it rolled past, or stopped short): creep back
  // to the zone's middle, else stand on the brakes.
  const AutopilotTuning& k = tuning_;
  if (Frozen(bus)) return given_;
  const Vector3 target = route_.PointAt(goal);
  const float offset = bus.GetTransform().InverseTransformPoint(target).z;
  if (offset > k.besideZoneM) return Steer(bus, k.creepForwardMs);
  if (offset < -k.besideZoneM) {
    VehicleInput in;
    in.throttle = bus.ForwardSpeed() > k.rollingMs ? 0.0f : -k.creepBackThrottle;
    in.handbrake = bus.ForwardSpeed() > k.rollingMs;
    return Give(in);
  }
  return Steer(bus, 0);
}
