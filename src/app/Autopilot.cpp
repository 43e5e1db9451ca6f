/*
 * Plays the game one frame at a time: a scene change resets the per-scene state, then each frame
 * goes either to the menu player or, in the gameplay scene, to the mission code. Mission events
 * are found by polling MissionStatus and comparing it with the counts last reported. The route
 * driver stays seated on the bus between frames, and one shared run report decides when everything
 * stops.
 */
#include "app/Autopilot.h"

#include <ostream>

#include "content/CityBuilder.h"
#include "content/MissionCatalog.h"
#include "core/gameplayUImanager.h"
#include "game/MissionStatus.h"
#include "game/SceneNames.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/vehicle/VehicleController.h"

Autopilot::Autopilot(int missions, std::ostream& out, Hands hands, const AutopilotTuning& tuning)
    : tuning_(tuning),
      report_(missions, out),
      menus_(tuning_, report_),
      route_(std::make_shared<RouteDriver>(hands, tuning_, report_)) {
  sceneListener_ = SceneManager::Activated().AddListener([this](const std::string& name) { OnScene(name); });
}

Autopilot::~Autopilot() {
  SceneManager::Activated().RemoveListener(sceneListener_);
  GiveBackWheel();
}

void Autopilot::OnScene(const std::string& name) {
  scene_ = name;
  menus_.OnScene();
  // Makes the next gameplay frame start a mission afresh, even when the same mission is loaded
  // again.
  inMission_ = false;
  report_.Progress();
}

void Autopilot::Frame() {
  if (report_.Over() || scene_.empty()) return;
  if (menus_.WatchAdvert()) return;
  // A scene change also counts as progress, so the limit runs from the latest of these events, in
  // game time.
  if (Time::GameTime() - report_.LastProgress() > tuning_.stuckSeconds) {
    const std::string where = inMission_ ? route_->Describe(bus_.Get(), boarded_) : std::string();
    report_.Fail("stuck in scene " + scene_ + where + ": no progress for " +
                 std::to_string(static_cast<int>(tuning_.stuckSeconds)) + " game seconds");
    return;
  }
  if (scene_ == SceneNames::Gameplay) {
    Mission();
  } else {
    menus_.Play(scene_);
  }
}

void Autopilot::TakeWheel(VehicleController& bus) {
  // Taking the same bus twice must not overwrite before_, or the route driver would be remembered
  // as its own predecessor.
  if (bus_.Get() != &bus) {
    GiveBackWheel();
    before_ = bus.Driver();
  }
  bus_ = &bus;
  bus.SetDriver(route_);
}

void Autopilot::GiveBackWheel() {
  // The old driver returns only if the bus still exists and the route driver still holds the seat;
  // a driver seated since then is left alone.
  if (VehicleController* bus = bus_.Get(); bus && bus->Driver() == route_) bus->SetDriver(before_);
  before_.reset();
  bus_ = Handle<VehicleController>();
}

bool Autopilot::StartMission() {
  const MissionStatus& status = MissionStatus::Current();
  VehicleController* bus = status.bus.Get();
  // Returning false leaves inMission_ unset, so Mission tries again next frame until the status
  // has a phase and a bus.
  if (status.phase == MissionStatus::Phase::None || !bus) return false;
  const MissionCatalogData& data = CityBuilder::Missions();
  if (status.mission < 0 || status.mission >= static_cast<int>(data.missions.size())) return false;
  mission_ = status.mission;
  const float length = route_->Begin(mission_);
  TakeWheel(*bus);
  kills_ = 0;
  boarded_ = 0;
  resultSeen_ = false;
  inMission_ = true;
  report_.Progress();
  report_.MissionLine(mission_, "start (" + data.missions[static_cast<size_t>(mission_)].name + ", route " +
                                    std::to_string(static_cast<int>(length)) + " m)");
  return true;
}

void Autopilot::Report() {
  const MissionStatus& status = MissionStatus::Current();
  if (status.kills > kills_) {
    kills_ = status.kills;
    report_.MissionLine(mission_, "kill " + std::to_string(kills_));
  }
  // Going from 1 to 3 boarded reports passengers 2 and 3 separately, whereas kills jumping from 1
  // to 3 give one line, "kill 3".
  for (; boarded_ < status.boarded; ++boarded_) {
    report_.MissionLine(mission_, "passenger " + std::to_string(boarded_ + 1) + " boarded");
    route_->Progress();
  }
}

void Autopilot::Mission() {
  if (!inMission_ && !StartMission()) return;
  const MissionStatus& status = MissionStatus::Current();
  if (!bus_.Get() || !gameplayUImanager::instance.Get()) return;
  Report();
  menus_.CloseBriefing();
  if (status.phase == MissionStatus::Phase::Failed) {
    report_.Fail("mission " + std::to_string(mission_) + " failed: " + std::to_string(status.kills) +
                 " people were run over");
    return;
  }
  // The finish can complete before the bus has quite come to rest.
  if (route_->Finishing() && status.phase == MissionStatus::Phase::Complete) {
    // The completion is counted once and its time kept, so later frames measure the wait from the
    // same moment.
    if (!resultSeen_) {
      resultSeen_ = true;
      completedAt_ = Time::GameTime();
      if (report_.Completed(mission_)) return;
    }
    menus_.LeaveResult(completedAt_);
  }
}
