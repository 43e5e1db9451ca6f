// Small mission scenes for the mission tests: the gameplay screen with its ring, panels and
// counter; a run controller with bus and mission templates; zone triggers; a bus stop with
// passengers; the bus's tagged body. One 0.02 s fixed step per frame, as PhysicsTest runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "content/SoundSynth.h"
#include "content/UiFactory.h"
#include "core/GamePlayController.h"
#include "core/LevelHandler.h"
#include "core/gameplayUImanager.h"
#include "game/GameTags.h"
#include "mission/AgentScript.h"
#include "mission/BusStopScript.h"
#include "platform/Debug.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Template.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioSource.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/physics/SphereCollider.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/HeldInput.h"
#include "platform/vehicle/VehicleController.h"

class MissionTest : public PhysicsTest {
 public:  // the table cases build their scenes through these
  // The gameplay screen's widgets, as the zones and the run reach them.
  gameplayUImanager* ui = nullptr;
  Image* ring = nullptr;
  AudioSource* zoneSound = nullptr;
  Text* killCounter = nullptr;
  GameObject* pausePanel = nullptr;
  GameObject* completePanel = nullptr;
  GameObject* failedPanel = nullptr;
  GameObject* nextButton = nullptr;
  Image* buttonsChoice = nullptr;
  Image* tiltChoice = nullptr;
  Image* steeringChoice = nullptr;
  Image* joystickChoice = nullptr;

  GamePlayController* run = nullptr;
  // Called inside every mission template's recipe with the mission's root, so a test can put
  // its stop and finish zone where the run's LevelHandler sees them.
  std::function<void(GameObject&)> dressMission;

  MissionTest() { Debug::SetEchoToStderr(false); }
  ~MissionTest() override {
    // The contact log dies before the engine, whose shutdown still reports the last exits.
    for (const auto& o : engine().ActiveScene().Objects()) {
      for (ContactLog* l : o->GetComponents<ContactLog>()) l->log = nullptr;
    }
    Debug::SetEchoToStderr(true);
  }

  // ---- the gameplay screen ----
  gameplayUImanager& MakeHud() {
    Canvas& canvas = UiFactory::MakeCanvas("Hud");
    pausePanel = &UiFactory::MakePanel(canvas, "PausePanel", 0, 0, 600, 400).GetGameObject();
    completePanel = &UiFactory::MakePanel(canvas, "CompletePanel", 0, 0, 600, 400).GetGameObject();
    failedPanel = &UiFactory::MakePanel(canvas, "FailedPanel", 0, 0, 600, 400).GetGameObject();
    nextButton = &UiFactory::MakeButton(canvas, "Next", "Next", 0, -100, 200, 80).GetGameObject();
    for (GameObject* panel : {pausePanel, completePanel, failedPanel}) panel->SetActive(false);
    ring = &UiFactory::MakeImage(canvas, "Ring", 0, 300, 120, 120);
    ring->fill = ImageFill::Radial;
    ring->SetFillAmount(0);
    ring->SetEnabled(false);
    killCounter = &UiFactory::MakeText(canvas, "Kills", "", 800, 450, 100, 60);
    const Color tint{0.9f, 0.5f, 0.1f, 0.7f};
    buttonsChoice = &UiFactory::MakeImage(canvas, "ButtonsChoice", -200, 0, 100, 100, tint);
    tiltChoice = &UiFactory::MakeImage(canvas, "TiltChoice", -100, 0, 100, 100, tint);
    steeringChoice = &UiFactory::MakeImage(canvas, "SteeringChoice", 0, 0, 100, 100, tint);
    joystickChoice = &UiFactory::MakeImage(canvas, "JoystickChoice", 100, 0, 100, 100, tint);
    zoneSound = &canvas.GetGameObject().AddComponent<AudioSource>();
    zoneSound->clip = SoundSynth::Get(Sounds::RingFill);
    zoneSound->loop = true;

    gameplayUImanager& screen = canvas.GetGameObject().AddComponent<gameplayUImanager>();
    screen.PausePanel = pausePanel;
    screen.CompletePanel = completePanel;
    screen.FailedPanel = failedPanel;
    screen.NextButton = nextButton;
    screen.Buttons = buttonsChoice;
    screen.Tilt = tiltChoice;
    screen.Steering = steeringChoice;
    screen.Joystick = joystickChoice;
    screen.ParkingImage = ring;
    screen.KilledPassenger = killCounter;
    screen.ParkingAudio = zoneSound;
    ui = &screen;
    return screen;
  }

  // ---- templates ----
  // A bus as the game builds one: the root tagged "Player" carries the rigid body and the
  // controller; its child "Body" tagged "PlayerCollider" is the solid box the zones feel.
  // Without a controller when `drivable` is false.
  static Template BusTemplate(const std::string& name, bool drivable = true) {
    return Template(name, [name, drivable]() -> GameObject& {
      GameObject& bus = GameObject::Create(name);
      bus.SetTag(GameTags::Player);
      bus.AddComponent<Rigidbody>().SetMass(12000);
      GameObject& body = GameObject::Create("Body");
      body.GetTransform().SetParent(&bus.GetTransform(), false);
      body.SetTag(GameTags::PlayerCollider);
      BoxCollider& box = body.AddComponent<BoxCollider>();
      box.SetSize({2.5f, 2.5f, 10.0f});
      box.SetCenter({0, 1.75f, 0});
      if (drivable) {
        VehicleController& vehicle = bus.AddComponent<VehicleController>();
        VehicleInput hold;
        hold.handbrake = true;  // parked: the bus holds still wherever the test puts it
        HoldInput(vehicle, hold);
      }
      return bus;
    });
  }
  // A mission root "Mission<index>" with its LevelHandler, a start object and a finish object
  // of its own (replaced by the test's finish zone when dressMission sets one).
  Template MissionTemplate(int index) {
    return Template("Mission" + std::to_string(index), [this, index]() -> GameObject& {
      GameObject& mission = GameObject::Create("Mission" + std::to_string(index));
      LevelHandler& level = mission.AddComponent<LevelHandler>();
      GameObject& start = GameObject::Create("StartObject");
      start.GetTransform().SetParent(&mission.GetTransform(), false);
      start.SetActive(false);
      level.StartPoint = start;
      GameObject& finish = GameObject::Create("FinishObject");
      finish.GetTransform().SetParent(&mission.GetTransform(), false);
      level.FinishPoint = finish;
      if (dressMission) dressMission(mission);
      return mission;
    });
  }

  // ---- the run ----
  // A run controller with `buses` drivable buses ("Bus0", ...) and `missions` missions, the bus
  // made at `at`. Its start-up (and the bus's and mission's) runs in the next two frames.
  GamePlayController& MakeRun(int buses = 3, int missions = 15, Vector3 at = {0, 0.3f, 0}, bool drivable = true) {
    GamePlayController& c = GameObject::Create("GameController").AddComponent<GamePlayController>();
    for (int i = 0; i < buses; ++i) c.Buses.push_back(BusTemplate("Bus" + std::to_string(i), drivable));
    for (int i = 0; i < missions; ++i) c.Missions.push_back(MissionTemplate(i));
    c.instantiatePoint = at;
    run = &c;
    return c;
  }
  // Ground, the screen and a run, started.
  void StartMission(Vector3 busAt = {0, 0.3f, 0}) {
    Ground();
    MakeHud();
    MakeRun(3, 15, busAt);
    Steps(2);
  }
  GameObject* Bus() const { return run ? run->PlayerCar.Get() : nullptr; }
  GameObject* BusBody() const {
    GameObject* bus = Bus();
    if (!bus) return nullptr;
    Transform* body = bus->GetTransform().Find("Body");
    return body ? &body->GetGameObject() : nullptr;
  }
  bool BusFrozen() const {
    GameObject* bus = Bus();
    return bus && bus->GetComponent<Rigidbody>()->IsKinematic();
  }
  // Puts the bus somewhere else at once (physics teleports a moving body a script moved).
  void MoveBus(Vector3 to) { Bus()->GetTransform().SetPosition(to); }

  // ---- zones ----
  // A trigger box "name" under `parent` (or at the top) at a world position, 6 x 6 x 14 m so the
  // whole bus fits, with a listener whose id is the name (Stays() counts its stays).
  template <class Zone>
  Zone& MakeZone(const std::string& name, Vector3 at, GameObject* parent = nullptr) {
    GameObject& zone = Trigger(name, at, {6, 6, 14});
    if (parent) zone.GetTransform().SetParent(&parent->GetTransform(), true);
    Listen(zone, name);
    return zone.AddComponent<Zone>();
  }
  // Stay notifications the zone has had from the bus's tagged body.
  int Stays(const std::string& zone) const {
    int n = 0;
    for (const auto& e : log) n += (e.id == zone && e.what == "stay" && e.other == "Body") ? 1 : 0;
    return n;
  }
  // Runs single steps until the zone has had `n` stays from the bus; false if it never does.
  bool StepUntilStays(const std::string& zone, int n, int maxSteps = 600) {
    for (int i = 0; i < maxSteps && Stays(zone) < n; ++i) Steps(1);
    return Stays(zone) == n;
  }

  // ---- bus stops ----
  // Parameters "Walk" and "Walking", as the passengers' animation has them.
  static std::shared_ptr<const AnimatorController> PassengerAnimation() {
    static const std::shared_ptr<const AnimatorController> controller = [] {
      auto c = std::make_shared<AnimatorController>();
      c->AddParameter("Walk", AnimatorController::ParameterType::Bool);
      c->AddParameter("Walking", AnimatorController::ParameterType::Bool, 1);
      c->AddState({"Idle", 1.0f, true, 1.0f, {}});
      return c;
    }();
    return controller;
  }
  // A passenger at a stop, as placed in a template: tagged "Girl", a kinematic body with a
  // solid capsule and a trigger sphere that feels the bus, agent and script off until sent.
  static GameObject& MakePassenger(GameObject& stop, const std::string& name, Vector3 local) {
    GameObject& p = GameObject::Create(name);
    p.GetTransform().SetParent(&stop.GetTransform(), false);
    p.GetTransform().SetLocalPosition(local);
    p.SetTag(GameTags::Girl);
    Rigidbody& body = p.AddComponent<Rigidbody>();
    body.SetMass(60);
    body.SetKinematic(true);
    CapsuleCollider& solid = p.AddComponent<CapsuleCollider>();
    solid.SetRadius(0.25f);
    solid.SetHeight(1.7f);
    solid.SetCenter({0, 0.85f, 0});
    SphereCollider& feel = p.AddComponent<SphereCollider>();
    feel.SetRadius(0.7f);
    feel.SetCenter({0, 0.9f, 0});
    feel.SetTrigger(true);
    p.AddComponent<Animator>().SetController(PassengerAnimation());
    NavMeshAgent& agent = p.AddComponent<NavMeshAgent>();
    agent.SetRadius(0.3f);
    agent.SetEnabled(false);
    AgentScript& script = p.AddComponent<AgentScript>();
    script.agent = agent;
    script.SetEnabled(false);
    return p;
  }
  // A stop "Stop" at `at` with its zone (of type Zone, a child named "StopZone" whose listener
  // id is "stop"), `passengers` passengers to the side of the zone, a standing point off to the
  // side and a cut-scene camera.
  template <class Zone>
  BusStopScript& MakeStop(GameObject& parent, Vector3 at, int passengers = 4, int index = 0) {
    GameObject& stop = GameObject::Create("Stop");
    stop.GetTransform().SetParent(&parent.GetTransform(), false);
    stop.GetTransform().SetPosition(at);
    BusStopScript& script = stop.AddComponent<BusStopScript>();
    script.busStopIndex = index;
    GameObject& zone = GameObject::Create("StopZone");
    zone.GetTransform().SetParent(&stop.GetTransform(), false);
    BoxCollider& box = zone.AddComponent<BoxCollider>();
    box.SetSize({6, 6, 14});
    box.SetTrigger(true);
    zone.AddComponent<Zone>();
    Listen(zone, "stop");
    script.ParkingPoint = zone;
    GameObject& standing = GameObject::Create("StandingPoint");
    standing.GetTransform().SetParent(&stop.GetTransform(), false);
    standing.GetTransform().SetLocalPosition({8, 0, -8});
    script.StandingPoint = standing;
    GameObject& cam = GameObject::Create("CutSceneCamera");
    cam.GetTransform().SetParent(&stop.GetTransform(), false);
    cam.GetTransform().SetLocalPosition({6, 4, 8});
    cam.SetActive(false);
    script.CutSceneCamera = cam;
    for (int i = 0; i < passengers; ++i) {
      const float along = -4.5f + 3.0f * static_cast<float>(i % 4);
      const float side = 4.5f + 1.0f * static_cast<float>(i / 4);
      script.Girls.push_back(MakePassenger(stop, "Passenger" + std::to_string(i), {side, 0, along}));
    }
    return script;
  }
  // The chase camera the stops hand the view back to.
  static GameObject& MakeChaseCamera() {
    GameObject& cam = GameObject::Create("ChaseCam");
    cam.GetTransform().SetPosition({0, 6, -15});
    cam.AddComponent<ChaseCamera>();
    return cam;
  }
};
