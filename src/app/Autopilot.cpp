#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "content/BusCatalog.h"
#include "content/CityBuilder.h"
#include "content/MissionCatalog.h"
#include "core/GamePlayController.h"
#include "core/gameplayUImanager.h"
#include "freedrive/TrafficManager.h"
#include "game/ButtonNames.h"
#include "game/MissionRules.h"
#include "game/MissionStatus.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "garage/VehicleSelection.h"
#include "mission/AICharacterControl.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Object.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/ads/AdNetworks.h"
#include "platform/navigation/NavMeshSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/PlayerDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace {

constexpr float kStopDecel = 1.1f;   // m/s² the driver plans to brake with for a stop
constexpr float kTurnDecel = 1.4f;   // m/s² for slowing before a tighter stretch
constexpr float kPeopleDecel = 3.0f; // m/s² it may brake with for someone ahead
constexpr float kStopTolerance = 0.6f;
constexpr float kCrossingKmh = 28.0f;  // over zebra crossings, where people step onto the road
constexpr double kCrossingCarPatience = 4.0;  // s it waits for a car stopped on a crossing

float Kmh(float ms) { return ms * 3.6f; }

}  // namespace

Autopilot::Autopilot(int missions, std::ostream& out, Hands hands) : target_(missions), out_(out), hands_(hands) {
  sceneListener_ = SceneManager::Activated().AddListener([this](const std::string& name) { OnScene(name); });
}

Autopilot::~Autopilot() { SceneManager::Activated().RemoveListener(sceneListener_); }

void Autopilot::OnScene(const std::string& name) {
  scene_ = name;
  sceneSince_ = Time::GameTime();
  lastPress_ = -10;
  inMission_ = false;
  lastProgress_ = Time::GameTime();
}

bool Autopilot::Press(const char* name) {
  if (!Button::PressNamed(name)) return false;
  lastPress_ = Time::GameTime();
  return true;
}

std::string Autopilot::Summary(double gameSeconds, double wallSeconds) const {
  char times[96];
  std::snprintf(times, sizeof times, "%.0f game seconds (%.1f wall seconds)", gameSeconds, wallSeconds);
  const std::string count = std::to_string(completed_) + " of " + std::to_string(target_) + " missions in " + times;
  if (finished_) {
    return "autoplay: completed " + count + "; spent " + std::to_string(spent_) + " XP on buses, " +
           std::to_string(PreferenceStore::GetInt(PrefKeys::Earning, 0)) + " XP left";
  }
  if (failed_) return "autoplay: stopped after " + count + ": " + reason_;
  return "autoplay: interrupted after " + count;  // a signal or --seconds ended the run
}

void Autopilot::Fail(const std::string& why) {
  if (failed_ || finished_) return;
  failed_ = true;
  reason_ = why;
  out_ << "autoplay: " << why << "\n";
}

void Autopilot::Frame() {
  if (finished_ || failed_) return;
  if (scene_.empty()) return;
  // An advert covers the game (and holds its time): a player waits for its close button and
  // presses it, and nothing else.
  if (AdNetworks::IsShowing()) {
    if (Button::PressNamed(ButtonNames::HouseAdvertClose)) out_ << "autoplay: closed an advert\n";
    return;
  }
  if (Time::GameTime() - lastProgress_ > kStuckSeconds) {
    std::string where;
    if (inMission_) {
      static const char* const phases[] = {"driving to a stop", "waiting at a stop", "driving to the finish",
                                           "waiting at the finish", "done"};
      const VehicleController* bus = bus_.Get();
      const Rigidbody* body = bus ? bus->GetComponent<Rigidbody>() : nullptr;
      char detail[200];
      std::snprintf(detail, sizeof detail,
                    " on mission %d, %s, %.0f of %.0f m, %.1f km/h (wants %.1f%s)%s, %d boarded", mission_,
                    phases[static_cast<int>(phase_)], along_, route_.Length(), bus ? bus->SpeedKmh() : 0.0f,
                    Kmh(wanted_), peopleLimit_ < 1e8f ? ", someone ahead" : "",
                    body && body->IsKinematic() ? ", frozen" : "", boarded_);
      where = detail;
      if (bus) {
        const Vector3 p = bus->GetTransform().Position();
        std::snprintf(detail, sizeof detail, ", bus at (%.1f, %.1f, %.1f) pedal %.2f steer %.2f", p.x, p.y, p.z,
                      bus->CurrentInput().throttle, bus->CurrentInput().steer);
        where += detail;
      }
    }
    Fail("stuck in scene " + scene_ + where + ": no progress for " + std::to_string(static_cast<int>(kStuckSeconds)) +
         " game seconds");
    return;
  }
  if (scene_ == SceneNames::Gameplay) {
    Drive();
  } else {
    Menus(scene_);
  }
}

void Autopilot::Menus(const std::string& scene) {
  // A person looks at a screen for a moment before pressing, and presses one thing at a time.
  const double now = Time::GameTime();
  if (now - sceneSince_ < 0.5 || now - lastPress_ < 0.4) return;
  if (scene == SceneNames::MainMenu) {
    if (Press(ButtonNames::PrivacyPolicyAccept) || Press(ButtonNames::RateUsLater)) return;
    Press(ButtonNames::Play);
  } else if (scene == SceneNames::Garage) {
    Garage();
  } else if (scene == SceneNames::LevelSelection) {
    const int unlocked = std::clamp(PreferenceStore::GetInt(PrefKeys::UnlockedMission, 0), 0, MissionRules::Last);
    const std::string mission = ButtonNames::Mission(unlocked);
    GameObject* button = GameObject::Find(mission);
    if (!button) {
      // On another page: page toward it.
      const int page = unlocked / 3;
      for (int p = 0; p < 5; ++p) {
        if (GameObject::Find(ButtonNames::Mission(p * 3))) {
          Press(p < page ? ButtonNames::NextPage : ButtonNames::PreviousPage);
          return;
        }
      }
      return;
    }
    if (PreferenceStore::GetInt(PrefKeys::SelectedLevel, -1) != unlocked) {
      if (Press(mission.c_str())) return;
    }
    if (PreferenceStore::GetInt(PrefKeys::SelectedLevel, -1) == unlocked) Press(ButtonNames::Play);
  }
}

void Autopilot::Garage() {
  // Buys the next bus as soon as the balance covers it and drives the newest one it owns:
  // steps to it with the arrows, buys, and chooses it, a press at a time.
  VehicleSelection* garage = VehicleSelection::instance.Get();
  const std::vector<BusModel>& buses = BusCatalog::Buses();
  if (!garage || buses.empty()) return;
  const int count = std::min(garage->VehicleCount(), static_cast<int>(buses.size()));
  const int balance = PreferenceStore::GetInt(PrefKeys::Earning, 0);
  int want = 0;
  for (int i = 0; i < count; ++i) {
    if (garage->IsOwned(i)) {
      want = i;
    } else {
      if (balance >= buses[static_cast<size_t>(i)].price) want = i;
      break;  // one purchase at a time, in the garage's order
    }
  }
  if (garage->carindex < want) {
    Press(ButtonNames::NextBus);
  } else if (garage->carindex > want) {
    Press(ButtonNames::PreviousBus);
  } else if (!garage->IsOwned(want)) {
    if (Press(ButtonNames::Buy)) {
      const int paid = balance - PreferenceStore::GetInt(PrefKeys::Earning, 0);
      if (paid > 0) {
        spent_ += paid;
        out_ << "autoplay: bought " << buses[static_cast<size_t>(want)].name << " for " << paid << " XP\n";
        Progress();
      }
    }
  } else {
    Press(ButtonNames::Select);
  }
}

bool Autopilot::StartMission() {
  const MissionStatus& status = MissionStatus::Current();
  VehicleController* bus = status.bus.Get();
  if (status.phase == MissionStatus::Phase::None || !bus) return false;
  const MissionCatalogData& data = CityBuilder::Missions();
  if (status.mission < 0 || status.mission >= static_cast<int>(data.missions.size())) return false;
  mission_ = status.mission;
  // A bus driver takes the corners more gently than the streets' own limits allow.
  RouteSettings gentle;
  gentle.lateralAccel = 1.2f;
  const MissionPlan& plan = data.missions[static_cast<size_t>(mission_)];
  route_ = RoutePath::ForMission(CityBuilder::City(), data, plan, gentle);
  servedBefore_ = 0;
  backups_ = 0;
  blockedSince_ = -1;
  reverseUntil_ = -1;
  bus_ = bus;
  // The autopilot takes the wheel: the player's driver lets go.
  if (PlayerDriver* player = bus->GetComponent<PlayerDriver>()) player->SetEnabled(false);
  FindCrossings();
  along_ = 0;
  bestAlong_ = 0;
  stop_ = 0;
  phase_ = Phase::ToStop;
  phaseSince_ = Time::GameTime();
  wasFrozen_ = false;
  kills_ = 0;
  boarded_ = 0;
  resultPressed_ = false;
  people_.clear();
  peopleFound_ = false;
  // The scene's traffic, when it is on (the switch acts as the scene starts).
  TrafficManager* traffic = Object::FindObjectOfType<TrafficManager>();
  traffic_ = traffic ? Handle<TrafficManager>(traffic) : Handle<TrafficManager>();
  inMission_ = true;
  briefingClosed_ = false;
  briefingTried_ = -1;
  lastProgress_ = Time::GameTime();
  out_ << "autoplay: mission " << mission_ << " start (" << data.missions[static_cast<size_t>(mission_)].name
       << ", route " << static_cast<int>(route_.Length()) << " m)\n";
  return true;
}

void Autopilot::FindCrossings() {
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

bool Autopilot::Replan(VehicleController& bus) {
  // From the street the bus stands on (the lane nearest it that runs the way it faces).
  const size_t served = servedBefore_ + stop_;
  RouteSettings gentle;
  gentle.lateralAccel = 1.2f;
  const MissionPlan& plan = CityBuilder::Missions().missions[static_cast<size_t>(mission_)];
  std::optional<RoutePath> route = RoutePath::Remaining(CityBuilder::City(), plan, static_cast<int>(served),
                                                        bus.GetTransform().Position(), bus.GetTransform().Forward(), gentle);
  if (!route) return false;
  route_ = std::move(*route);
  servedBefore_ = served;
  stop_ = 0;
  along_ = 0;
  bestAlong_ = 0;
  FindCrossings();
  return true;
}

void Autopilot::Give(VehicleController& bus, const VehicleInput& wish) {
  wish_ = wish;
  bus.SetInput(hands_ == Hands::Keyboard ? keys_.Give(wish, Time::GameTime()) : wish);
}

void Autopilot::Progress() {
  lastProgress_ = Time::GameTime();
  backups_ = 0;
}

void Autopilot::Report() {
  const MissionStatus& status = MissionStatus::Current();
  if (status.kills > kills_) {
    kills_ = status.kills;
    out_ << "autoplay: mission " << mission_ << " kill " << kills_ << "\n";
  }
  for (; boarded_ < status.boarded; ++boarded_) {
    out_ << "autoplay: mission " << mission_ << " passenger " << boarded_ + 1 << " boarded\n";
    Progress();
  }
}

float Autopilot::PeopleAhead(VehicleController& bus) {
  // The slowest speed that still stops short of anyone on the bus's path.
  const Transform& t = bus.GetTransform();
  const float halfLength = bus.Tuning.wheelbaseM * 0.5f + 3.0f;
  const float halfWidth = 1.3f;
  float limit = 1e9f;
  for (const Handle<AICharacterControl>& h : people_) {
    const AICharacterControl* ai = h.Get();
    if (!ai || ai->IsDead() || !ai->GetGameObject().ActiveInHierarchy()) continue;
    const Vector3 local = t.InverseTransformPoint(ai->GetTransform().Position());
    const float ahead = local.z - halfLength;
    if (ahead < -1.0f || ahead > 30.0f) continue;
    // The corridor widens a little ahead, where the bus's path may bend.
    if (std::fabs(local.x) > halfWidth + 1.2f + ahead * 0.08f) continue;
    const float room = std::max(0.0f, ahead - 2.5f);
    limit = std::min(limit, std::sqrt(2.0f * kPeopleDecel * room));
  }
  // Cars of the traffic: stop a few metres behind one going the bus's way, as behind a person.
  // and one on a crossing; the others wait for the bus at the crossings, or pass in the other
  // lane.
  if (const TrafficManager* traffic = traffic_.Get(); traffic && traffic->IsActiveAndEnabled()) {
    const float carHalf = traffic->Settings.carLengthM * 0.5f;
    const Vector3 forward = t.Forward();
    const double now = Time::GameTime();
    bool crossingCarWaits = false;
    for (const TrafficManager::Car& car : traffic->Cars()) {
      if (!car.crossing && Vector3::Dot(car.heading, forward) < 0.7f) continue;
      // A car that has stopped on the crossing in front of the bus waits for the bus to get
      // out of its way: after a moment the bus goes on, backing off if it must, to let it by.
      if (car.crossing && car.speed < 0.05f) {
        crossingCarWaits = true;
        if (crossingCarSince_ >= 0 && now - crossingCarSince_ > kCrossingCarPatience) continue;
      }
      const Vector3 local = t.InverseTransformPoint(car.position);
      const float ahead = local.z - halfLength - carHalf;
      if (ahead < -2.0f || ahead > 35.0f) continue;
      if (std::fabs(local.x) > halfWidth + traffic->Settings.carWidthM * 0.5f + 0.4f + ahead * 0.06f) continue;
      const float room = std::max(0.0f, ahead - 3.0f);
      limit = std::min(limit, std::sqrt(2.0f * kPeopleDecel * room));
    }
    if (!crossingCarWaits) {
      crossingCarSince_ = -1;
    } else if (crossingCarSince_ < 0) {
      crossingCarSince_ = now;
    }
  }
  return limit;
}

void Autopilot::Steer(VehicleController& bus, float targetSpeed) {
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
  const Vector3 forward = rotation * Vector3::Forward();
  const Vector3 rear = position - forward * (bus.Tuning.wheelbaseM * 0.5f);
  const float lookahead = std::clamp(5.0f + 0.7f * std::fabs(v), 6.0f, 18.0f);
  const Vector3 aim = route_.PointAt(route_.Project(rear, along_) + lookahead + bus.Tuning.wheelbaseM * 0.5f);
  const Vector3 local = rotation.Inverse() * (aim - position);
  const Vector3 rearLocal{0, 0, -bus.Tuning.wheelbaseM * 0.5f};
  const float dx = local.x - rearLocal.x, dz = local.z - rearLocal.z;
  const float ld = std::max(1.0f, std::sqrt(dx * dx + dz * dz));
  const float alpha = std::atan2(dx, dz);
  const float delta = std::atan(2.0f * bus.Tuning.wheelbaseM * std::sin(alpha) / ld) * Mathf::Rad2Deg;
  const float limit = std::max(1.0f, bus.SteerLimitDegrees(Kmh(std::fabs(v))));
  VehicleInput in;
  in.steer = std::clamp(delta / limit, -1.0f, 1.0f);
  const float err = targetSpeed - v;
  if (targetSpeed < 0.05f && std::fabs(v) < 0.35f) {
    in.handbrake = true;  // standing: held by the brakes
  } else if (err >= 0) {
    in.throttle = std::clamp(0.15f + err * 0.45f, 0.0f, 1.0f);
  } else if (v < 1.2f) {
    // Slow and asked to stop: the handbrake, so the pedal never engages reverse.
    in.handbrake = true;
  } else {
    in.throttle = std::clamp(err * 0.6f, -1.0f, 0.0f);
  }
  Give(bus, in);
}

void Autopilot::Drive() {
  if (!inMission_) {
    if (!StartMission()) return;
  }
  VehicleController* bus = bus_.Get();
  gameplayUImanager* ui = gameplayUImanager::instance.Get();
  const MissionStatus& status = MissionStatus::Current();
  if (!bus || !ui) return;
  Report();
  // A driver reads the briefing for a moment, then closes it.
  // (Looked for a few times a second until it is pressed: a search by name every frame costs
  // more than the rest of the driving.)
  if (!briefingClosed_ && Time::GameTime() - sceneSince_ > 4.0 && Time::GameTime() - lastPress_ > 0.4 &&
      Time::GameTime() - briefingTried_ > 0.25) {
    briefingTried_ = Time::GameTime();
    briefingClosed_ = Press(ButtonNames::BriefingOk);
  }

  if (status.phase == MissionStatus::Phase::Failed) {
    Fail("mission " + std::to_string(mission_) + " failed: " + std::to_string(status.kills) +
         " people were run over");
    return;
  }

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

  along_ = route_.Project(bus->GetTransform().Position(), along_);
  if (along_ > bestAlong_ + 1.0f) {
    bestAlong_ = along_;
    Progress();
  }
  const Rigidbody* body = bus->GetComponent<Rigidbody>();
  const bool frozen = body && body->IsKinematic();
  const std::vector<float>& stops = route_.StopDistances();
  const double now = Time::GameTime();

  switch (phase_) {
    case Phase::ToStop:
    case Phase::ToFinish: {
      const float goal = phase_ == Phase::ToStop && stop_ < stops.size() ? stops[stop_] : route_.Length();
      const float left = goal - along_;
      float speed = std::sqrt(2.0f * kStopDecel * std::max(0.0f, left - kStopTolerance * 0.5f));
      // Slow ahead of tighter stretches: the limit at each point ahead, less what braking
      // between here and there takes off.
      for (float d = 0; d <= 45.0f; d += 3.0f) {
        const float lim = route_.SpeedLimitAt(along_ + d) / 3.6f;
        speed = std::min(speed, std::sqrt(lim * lim + 2.0f * kTurnDecel * d));
      }
      // Over the crossings at a walking-safe speed: reached before the first zebra stripe.
      for (float d : crossings_) {
        if (d < along_ - 14.0f || d > along_ + 40.0f) continue;
        const float lim = kCrossingKmh / 3.6f;
        speed = std::min(speed, std::sqrt(lim * lim + 2.0f * kTurnDecel * std::max(0.0f, d - along_ - 8.0f)));
      }
      peopleLimit_ = PeopleAhead(*bus);
      speed = std::min(speed, peopleLimit_);
      wanted_ = speed;
      const bool pushing = !frozen && speed > 2.0f && std::fabs(bus->ForwardSpeed()) < 0.3f && wish_.throttle > 0.5f;
      if (Unwedge(*bus, now, pushing)) break;
      // In the zone and slow enough, the stop may take the bus before it has reached the
      // zone's middle: it is there.
      if ((left < kStopTolerance && std::fabs(bus->ForwardSpeed()) < 0.4f) || (frozen && phase_ == Phase::ToStop)) {
        phase_ = phase_ == Phase::ToStop ? Phase::AtStop : Phase::AtFinish;
        phaseSince_ = now;
        Progress();
        speed = 0;
      }
      Steer(*bus, speed);
      break;
    }
    case Phase::AtStop: {
      if (!frozen && Unwedge(*bus, now, std::fabs(bus->ForwardSpeed()) < 0.3f && std::fabs(wish_.throttle) > 0.3f)) break;
      Hold(*bus, stop_ < stops.size() ? stops[stop_] : route_.Length());
      if (frozen && !wasFrozen_) {
        out_ << "autoplay: mission " << mission_ << " boarding started\n";
        Progress();
      }
      const bool released = wasFrozen_ && !frozen;
      wasFrozen_ = frozen;
      // A boarding stop freezes the bus until its passengers are in; a parking stop leaves
      // it free: wait until its ring has filled and its passengers have boarded.
      bool leave = released;
      if (released) out_ << "autoplay: mission " << mission_ << " boarding complete\n";
      if (!leave && !frozen) {
        // The status names the first stop with passengers still to board: past this one, it
        // is done (a parking stop never freezes the bus; a boarding stop may have let it go
        // before the driver saw it held).
        const bool served = status.stop > static_cast<int>(servedBefore_ + stop_);
        if (served || (servedBefore_ + stop_ > 0 && now - phaseSince_ > 40)) leave = true;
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
    case Phase::AtFinish:
      if (!frozen && Unwedge(*bus, now, std::fabs(bus->ForwardSpeed()) < 0.3f && std::fabs(wish_.throttle) > 0.3f)) break;
      Hold(*bus, route_.Length());
      break;
    case Phase::Done:
      break;
  }
  // The finish can complete before the bus has quite come to rest.
  if (phase_ == Phase::ToFinish || phase_ == Phase::AtFinish) {
    if (status.phase == MissionStatus::Phase::Complete) {
      if (!resultPressed_) {
        ++completed_;
        out_ << "autoplay: mission " << mission_ << " completed (" << completed_ << " of " << target_ << ")\n";
        resultPressed_ = true;
        phaseSince_ = now;
        Progress();
        if (completed_ >= target_) {
          finished_ = true;
          return;
        }
      }
      // Back to the garage after each mission, to buy and choose the bus for the next one.
      if (now - phaseSince_ > 1.0 && !ui->IsLeaving()) Press(ButtonNames::CompleteGarage);
    }
  }
}

bool Autopilot::Unwedge(VehicleController& bus, double now, bool pushing) {
  // Wedged against a kerb or a wall after a wide turn: back off a few metres, steering the
  // other way, and try again, as a driver would.
  if (now < reverseUntil_) {
    VehicleInput back;
    back.throttle = bus.ForwardSpeed() > 0.3f ? 0.0f : -0.6f;
    back.handbrake = bus.ForwardSpeed() > 0.3f;
    back.steer = reverseSteer_;
    Give(bus, back);
    return true;
  }
  if (!pushing) {
    blockedSince_ = -1;
    return false;
  }
  if (blockedSince_ < 0) blockedSince_ = now;
  if (now - blockedSince_ <= 3.0) return false;
  blockedSince_ = -1;
  // Backing away twice got nowhere: R, and on from the lane the bus is put on.
  GamePlayController* run = GamePlayController::instance.Get();
  if (backups_ >= 2 && run && run->ResetBus()) {
    out_ << "autoplay: mission " << mission_ << " wedged; reset the bus\n";
    backups_ = 0;
    if (Replan(bus)) {
      phase_ = phase_ == Phase::ToStop || phase_ == Phase::AtStop ? Phase::ToStop : Phase::ToFinish;
      phaseSince_ = now;
    } else {
      out_ << "autoplay: mission " << mission_ << " no way on from the reset; keeps its route\n";
    }
    Give(bus, VehicleInput{});
    return true;
  }
  ++backups_;
  out_ << "autoplay: mission " << mission_ << " blocked; backing up\n";
  reverseUntil_ = now + 3.0;
  reverseSteer_ = wish_.steer > 0 ? -1.0f : 1.0f;
  VehicleInput back;
  back.throttle = -0.6f;
  back.steer = reverseSteer_;
  Give(bus, back);
  return true;
}

void Autopilot::Hold(VehicleController& bus, float goal) {
  // Stopped beside the zone rather than in it (it rolled past, or stopped short): creep back
  // to the zone's middle, else stand on the brakes.
  const Vector3 target = route_.PointAt(goal);
  const float offset = bus.GetTransform().InverseTransformPoint(target).z;
  const Rigidbody* body = bus.GetComponent<Rigidbody>();
  if (body && body->IsKinematic()) return;
  if (offset > 1.5f) {
    Steer(bus, 1.0f);
  } else if (offset < -1.5f) {
    VehicleInput in;
    in.throttle = bus.ForwardSpeed() > 0.2f ? 0.0f : -0.35f;
    in.handbrake = bus.ForwardSpeed() > 0.2f;
    Give(bus, in);
  } else {
    Steer(bus, 0);
  }
}
