#include "content/GameplayScene.h"

#include "content/CityBuilder.h"
#include "content/CityTraffic.h"
#include "content/FreeDriveData.h"
#include "content/GameMeshes.h"
#include "content/GameplayTemplates.h"
#include "content/LoaderPanel.h"
#include "content/RoutePath.h"
#include "content/SoundSynth.h"
#include "content/UiFactory.h"
#include "core/DrivingHud.h"
#include "core/GamePlayController.h"
#include "core/GameplayKeys.h"
#include "core/gameplayUImanager.h"
#include "freedrive/TrafficManager.h"
#include "freedrive/TrafficSwitch.h"
#include "game/ButtonNames.h"
#include "game/ControlBindings.h"
#include "game/MissionRules.h"
#include "game/MissionStatus.h"
#include "mission/CompassGuide.h"
#include "mission/CrowdFocus.h"
#include "mission/Minimap.h"
#include "mission/TargetBeacon.h"
#include "mission/TypeWriterEffects.h"
#include "platform/AudioListener.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Sketch.h"
#include "platform/audio/AudioSource.h"
#include "platform/compass/Compass.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshFactory.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/OnScreenControls.h"

namespace GameplayScene {

namespace {

using namespace UiFactory;
using Op = void (gameplayUImanager::*)();

// A button that plays the click and calls an operation of the screen.
Button& UiButton(Widget& parent, const std::string& name, const std::string& label, float x, float y, float w,
                 float h, Handle<gameplayUImanager> ui, std::vector<Op> ops) {
  return MakeButton(parent, name, label, x, y, w, h, [ui, ops] {
    gameplayUImanager* screen = ui.Get();
    if (!screen) return;
    if (AudioSource* click = screen->GetComponent<AudioSource>()) click->PlayOneShot(SoundSynth::Get(Sounds::Click));
    for (Op op : ops) (screen->*op)();
  });
}

GameObject& Hidden(Widget& w) {
  w.GetGameObject().SetActive(false);
  return w.GetGameObject();
}

void BuildHud(gameplayUImanager& ui, GameplayKeys& keys, DrivingHud& hud, Canvas& canvas) {
  Handle<gameplayUImanager> h(&ui);
  const Color panel{0.06f, 0.08f, 0.12f, 0.9f};

  // Top bar: kill counter, pause.
  Panel& kills = MakePanel(canvas, "KillBox", -760, 470, 340, 100, {0, 0, 0, 0.45f});
  kills.SetAnchor(Anchor::TopLeft());
  MakeText(kills, "KillLabel", "HITS", -70, 0, 160, 80, 38, {1, 0.75f, 0.7f, 1});
  Text& counter = MakeText(kills, "KilledPassenger", "0", 90, 0, 120, 80, 56);
  ui.KilledPassenger = counter;
  UiButton(canvas, ButtonNames::Pause, "II", 860, 470, 120, 110, h, {&gameplayUImanager::PauseButton})
      .SetAnchor(Anchor::TopRight());

  // The progress ring of the zones, hidden until the bus is in one.
  Image& ring = MakeImage(canvas, "ParkingImage", 0, 250, 220, 220, {1.0f, 0.85f, 0.1f, 1});
  ring.fill = ImageFill::Radial;
  ring.SetFillAmount(0);
  ring.SetEnabled(false);
  ui.ParkingImage = ring;

  // Offered while the bus is stuck.
  Panel& hint = MakePanel(canvas, "ResetHint", 0, 380, 760, 100, {0, 0, 0, 0.55f});
  hint.SetAnchor(Anchor::Top());
  const std::string resetKey = ControlBindings::KeyLabel(DriveAction::Reset);
  MakeText(hint, "ResetHintText", "Press " + resetKey + " to reset", 0, 0, 720, 90, 52);
  keys.ResetHint = Hidden(hint);

  // The driving figures along the bottom edge, between the turn buttons and the pedals.
  Panel& drive = MakePanel(canvas, "DriveBox", 0, -468, 780, 116, {0, 0, 0, 0.5f});
  drive.SetAnchor(Anchor::Bottom());
  Image& gearBox = MakeImage(drive, "GearBox", -330, 0, 92, 92, {0.3f, 0.75f, 1.0f, 0.9f});
  hud.Gear = MakeText(gearBox, "Gear", "N", 0, 0, 92, 92, 64, {0.05f, 0.07f, 0.1f, 1});
  Text& speed = MakeText(drive, "Speed", "0", -190, 0, 150, 100, 76);
  speed.align = TextAlign::Right;
  hud.Speed = speed;
  MakeText(drive, "SpeedUnit", "km/h", -70, -14, 90, 50, 30, {0.75f, 0.8f, 0.88f, 1});
  MakeText(drive, "ClockLabel", "TIME", 70, 28, 200, 40, 26, {0.75f, 0.8f, 0.88f, 1});
  hud.Clock = MakeText(drive, "Clock", "0:00", 70, -16, 200, 60, 48);
  MakeText(drive, "PassengersLabel", "PASSENGERS", 265, 28, 210, 40, 26, {0.75f, 0.8f, 0.88f, 1});
  hud.Passengers = MakeText(drive, "Passengers", "0/0", 265, -16, 210, 60, 48);

  // Counts the passengers in while a stop boards, clear of the zones' ring above the middle.
  Panel& banner = MakePanel(canvas, "BoardingBanner", 0, -290, 720, 100, {0, 0, 0, 0.55f});
  hud.BoardingCount = MakeText(banner, "BoardingCount", "", 0, 0, 680, 90, 52, {1.0f, 0.85f, 0.2f, 1});
  hud.BoardingBanner = Hidden(banner);

  // The door button a stop's door trigger shows.
  // Over the pedals, where the right thumb is.
  Button& door = UiButton(canvas, "DoorButton", "DOOR", 560, -120, 220, 110, h, {&gameplayUImanager::ToggleDoors});
  door.SetAnchor(Anchor::BottomRight());
  ui.DoorButton = Hidden(door);

  // Pause panel: continue, restart, garage, and the four driving controls.
  Panel& pause = MakePanel(canvas, "PausePanel", 0, 0, 1100, 760, panel);
  MakeText(pause, "PauseTitle", "PAUSED", 0, 300, 800, 110, 80);
  UiButton(pause, ButtonNames::PauseContinue, "CONTINUE", -280, 160, 480, 110, h, {&gameplayUImanager::Continue});
  UiButton(pause, ButtonNames::PauseResetBus, "RESET BUS", 280, 160, 480, 110, h, {&gameplayUImanager::ResetBus});
  UiButton(pause, "PauseRestart", "RESTART", -280, 20, 480, 100, h, {&gameplayUImanager::Restart});
  UiButton(pause, "PauseGarage", "GARAGE", 280, 20, 480, 100, h, {&gameplayUImanager::BackToGarage});
  MakeText(pause, "ControlsTitle", "CONTROLS", 0, -100, 800, 70, 44, {0.8f, 0.85f, 0.9f, 1});
  struct Choice {
    const char* name;
    const char* label;
    Op highlight;
    Op mode;
    Handle<Image> gameplayUImanager::*image;
  };
  const Choice choices[] = {
      {"ButtonsChoice", "BUTTONS", &gameplayUImanager::ButtonsControl, &gameplayUImanager::ButtonsControls,
       &gameplayUImanager::Buttons},
      {"TiltChoice", "TILT", &gameplayUImanager::TiltControl, &gameplayUImanager::TiltControls, &gameplayUImanager::Tilt},
      {"SteeringChoice", "WHEEL", &gameplayUImanager::SteeringControl, &gameplayUImanager::SteeringControls,
       &gameplayUImanager::Steering},
      {"JoystickChoice", "STICK", &gameplayUImanager::JoystickControl, &gameplayUImanager::JoystickControls,
       &gameplayUImanager::Joystick},
  };
  float x = -390;
  for (const Choice& c : choices) {
    // The choice's image frames its button, so its highlight shows round the edge.
    Image& img = MakeImage(pause, std::string(c.name) + "Image", x, -230, 240, 160, {0.3f, 0.75f, 1.0f, 0.2f});
    ui.*(c.image) = img;
    UiButton(img, c.name, c.label, 0, 0, 200, 120, h, {c.highlight, c.mode});
    x += 260;
  }
  ui.PausePanel = Hidden(pause);

  Panel& done = MakePanel(canvas, "CompletePanel", 0, 0, 1100, 700, panel);
  MakeText(done, "CompleteTitle", "MISSION COMPLETE", 0, 270, 1000, 110, 80, {0.5f, 1.0f, 0.55f, 1});
  // What the run came to: its time, the passengers carried and the people hit.
  struct Figure {
    const char* name;
    const char* label;
    Handle<Text> DrivingHud::*text;
  };
  const Figure figures[] = {{"CompleteTime", "TIME", &DrivingHud::CompleteTime},
                            {"CompletePassengers", "PASSENGERS", &DrivingHud::CompletePassengers},
                            {"CompleteHits", "HITS", &DrivingHud::CompleteHits}};
  float fx = -340;
  for (const Figure& f : figures) {
    MakeText(done, std::string(f.name) + "Label", f.label, fx, 165, 320, 50, 30, {0.75f, 0.8f, 0.88f, 1});
    hud.*(f.text) = MakeText(done, f.name, "", fx, 110, 320, 70, 56);
    fx += 340;
  }
  std::string reward = std::to_string(MissionRules::Reward);
  reward.insert(0, 1, '+');
  reward += " XP";
  MakeText(done, "CompleteReward", reward, 0, 20, 600, 90, 56, {1.0f, 0.85f, 0.2f, 1});
  Button& next = UiButton(done, "CompleteNext", "NEXT", 0, -100, 520, 110, h, {&gameplayUImanager::Next});
  ui.NextButton = next.GetGameObject();
  UiButton(done, "CompleteRestart", "RESTART", -280, -245, 480, 100, h, {&gameplayUImanager::Restart});
  UiButton(done, ButtonNames::CompleteGarage, "GARAGE", 280, -245, 480, 100, h, {&gameplayUImanager::BackToGarage});
  ui.CompletePanel = Hidden(done);

  Panel& failed = MakePanel(canvas, "FailedPanel", 0, 0, 1100, 560, panel);
  MakeText(failed, "FailedTitle", "MISSION FAILED", 0, 170, 1000, 120, 80, {1.0f, 0.45f, 0.4f, 1});
  MakeText(failed, "FailedReason", "Three people were run over.", 0, 50, 1000, 70, 44);
  UiButton(failed, "FailedRestart", "RESTART", -280, -130, 480, 110, h, {&gameplayUImanager::Restart});
  UiButton(failed, "FailedGarage", "GARAGE", 280, -130, 480, 110, h, {&gameplayUImanager::BackToGarage});
  ui.FailedPanel = Hidden(failed);
}

void BuildBriefing(Canvas& canvas) {
  // Under the top bar, clear of the driving controls along the bottom edge.
  Panel& brief = MakePanel(canvas, "BriefingPanel", 0, 250, 1240, 330, {0.05f, 0.07f, 0.1f, 0.85f});
  MakeText(brief, "LevelLabel", "MISSION", -60, 115, 240, 70, 44, {1.0f, 0.85f, 0.2f, 1});
  Text& number = MakeText(brief, "LevelNumber", "", 100, 115, 120, 70, 52, {1.0f, 0.85f, 0.2f, 1});
  Text& objective = MakeText(brief, "LevelObjective", "", 0, -5, 1160, 160, 36);
  objective.align = TextAlign::Left;
  MakeButton(brief, ButtonNames::BriefingOk, "DRIVE", 440, -120, 280, 76,
             [h = Handle<GameObject>(brief.GetGameObject())] {
               if (GameObject* p = h.Get()) p->SetActive(false);
             });
  AudioSource& typing = brief.GetGameObject().AddComponent<AudioSource>();
  TypeWriterEffects& writer = brief.GetGameObject().AddComponent<TypeWriterEffects>();
  writer.LevelObjectiveText = objective;
  writer.LevelNumberTxt = number;
  for (const MissionPlan& m : CityBuilder::Missions().missions) writer.LevelsDescription.push_back(m.briefing);
  writer.efxSource = typing;
  writer.typeSound1 = SoundSynth::Get(Sounds::Type1);
  writer.typeSound2 = SoundSynth::Get(Sounds::Type2);
  writer.letterPause = 0.03f;
}

// The colours of the targets, as their zones on the ground: the boarding stop, the parking stop
// (a mission's second), the finish.
TargetColors ZoneColors() {
  TargetColors colors;
  colors.stops = {{1.0f, 0.8f, 0.1f, 1}, {0.25f, 0.6f, 1.0f, 1}};
  colors.finish = {0.25f, 1.0f, 0.4f, 1};
  return colors;
}

TargetBeacon& BuildBeacon() {
  GameObject& object = GameObject::Create("TargetBeacon");
  TargetBeacon& beacon = object.AddComponent<TargetBeacon>();
  beacon.Colors = ZoneColors();
  GameObject& look = GameObject::Create("BeaconLook");
  look.GetTransform().SetParent(&object.GetTransform(), false);
  auto part = [&look, &beacon](const char* name, std::shared_ptr<Mesh> mesh, float alpha, Vector3 at) -> GameObject& {
    GameObject& o = GameObject::Create(name);
    o.GetTransform().SetParent(&look.GetTransform(), false);
    o.GetTransform().SetLocalPosition(at);
    auto material = std::make_shared<Material>(std::string(name) + "Light", Color{1, 1, 1, alpha});
    material->SetFloat("_Glossiness", 0);
    MeshRenderer& renderer = o.AddComponent<MeshRenderer>();
    renderer.SetMesh(std::move(mesh));
    renderer.SetSharedMaterials({material});
    beacon.Tinted.push_back(material);
    return o;
  };
  // Taller than the tallest building, so it shows over the roofs from across the city.
  constexpr float kColumnMetres = 70;
  part("BeaconColumn", MeshFactory::Cylinder(1.4f, kColumnMetres, 20), 0.42f, {0, kColumnMetres * 0.5f, 0});
  beacon.Chevron = part("BeaconChevron", GameMeshes::Chevron(3.4f), 0.95f, {0, beacon.ChevronHeightMetres, 0});
  beacon.Look = look;
  look.SetActive(false);  // until the mission publishes a target
  return beacon;
}

// The way from the bus through what is left of its mission, along the lanes.
std::vector<Vector3> PlanRemainingRoute(Vector3 position, Vector3 forward, const MissionStatus& status) {
  const MissionCatalogData& data = CityBuilder::Missions();
  if (status.mission < 0 || static_cast<size_t>(status.mission) >= data.missions.size()) return {};
  const std::optional<RoutePath> path = RoutePath::Remaining(
      CityBuilder::City(), data.missions[static_cast<size_t>(status.mission)], status.stop, position, forward);
  std::vector<Vector3> points;
  if (!path) return points;
  points.reserve(path->Points().size());
  for (const RoutePath::Point& p : path->Points()) points.push_back(p.position);
  return points;
}

// Top left, under the hit counter and clear of the briefing.
void BuildMinimap(Canvas& canvas) {
  GameObject& object = GameObject::Create("Minimap");
  object.GetTransform().SetParent(&canvas.GetTransform(), false);
  Widget& corner = object.AddComponent<Widget>();
  corner.SetRect(-770, 250, 280, 280);
  corner.SetAnchor(Anchor::TopLeft());
  Minimap& minimap = object.AddComponent<Minimap>();
  GameObject& mapObject = GameObject::Create("MinimapMap");
  mapObject.GetTransform().SetParent(&object.GetTransform(), false);
  Sketch& map = mapObject.AddComponent<Sketch>();
  map.SetRect(0, 0, 280, 280);
  map.background = {0.08f, 0.1f, 0.14f, 0.86f};
  MakeText(map, "MinimapNorth", "N", -118, 116, 40, 36, 28, {1.0f, 0.35f, 0.3f, 1});
  minimap.Map = map;
  MakeText(*object.GetComponent<Widget>(), "MinimapKey", ControlBindings::KeyLabel(DriveAction::Minimap) + "  MAP", 0,
           -160, 280, 36, 24, {0.85f, 0.88f, 0.92f, 0.9f});
  for (const Rect2& r : CityBuilder::City().RoadRects()) minimap.Streets.push_back({r.minX, r.minZ, r.maxX, r.maxZ});
  minimap.PlanRoute = PlanRemainingRoute;
  minimap.Colors = ZoneColors();
}

}  // namespace

// The scene's own objects, made over a few load slices (a cost of 1 is about 2 ms of a frame)
// after the city; what a later slice builds on is handed over here. The screen's parts take a
// tenth of a millisecond or two each, cold (EngineBench's cold load of the mission); the
// camera's slice may make the traffic, thirty cars, and keeps a frame to itself.
struct Parts {
  Handle<GameObject> camObject;
  Handle<Camera> camera;
  Handle<ChaseCamera> chase;
  Handle<Canvas> canvas;
  Handle<gameplayUImanager> ui;
  Handle<GameplayKeys> keys;
};

void Build(SceneBuild& build) {
  CityBuilder::Build(build);
  auto parts = std::make_shared<Parts>();
  build.AddStep([parts] {
    // The driving camera; the stops' cut-scene cameras draw over it while they are on.
    GameObject& camObject = GameObject::Create("ChaseCamera");
    Camera& camera = camObject.AddComponent<Camera>();
    camera.depth = 1;
    camera.farClipPlane = 600;
    parts->camObject = camObject;
    parts->camera = camera;
    parts->chase = camObject.AddComponent<ChaseCamera>();

    // The city's traffic, when "Traffic" is on: it waits for the mission's bus and keeps off
    // the lanes of the mission's stops and finish.
    if (std::optional<FreeDriveData> data = FreeDriveData::Load(CityBuilder::City())) {
      TrafficManager& traffic = CityTraffic::Make(CityBuilder::City(), *data, camObject);
      GameObject::Create("TrafficSwitch").AddComponent<TrafficSwitch>().Traffic = traffic.GetGameObject();
    }
  }, 1.0f);
  // The sounds the screen, the bus and the mission take when they wake.
  SoundSynth::AddMakeSteps(build, {Sounds::Horn, Sounds::RingFill, Sounds::EngineHum, Sounds::Type1, Sounds::Type2,
                                   Sounds::Thud});
  build.AddStep([parts] {
    GameObject& ctrl = GameObject::Create("GameController");
    GamePlayController& run = ctrl.AddComponent<GamePlayController>();
    run.Chase = parts->chase;
    ctrl.AddComponent<CrowdFocus>();
    run.Buses = GameplayTemplates::Buses();
    run.Missions = GameplayTemplates::Missions();
    const MissionCatalogData& data = CityBuilder::Missions();
    run.instantiatePoint = MissionCatalog::SpotPosition(data.depot, CityBuilder::City());

    Canvas& canvas = MakeCanvas("GameplayCanvas", 1);
    parts->canvas = canvas;
    MakeDriveControls(canvas);

    gameplayUImanager& ui = canvas.GetGameObject().AddComponent<gameplayUImanager>();
    parts->ui = ui;
    canvas.GetGameObject().AddComponent<AudioSource>();  // the buttons' click
    GameplayKeys& keys = canvas.GetGameObject().AddComponent<GameplayKeys>();
    parts->keys = keys;
    keys.HornClip = SoundSynth::Get(Sounds::Horn);
    ui.ChaseCamera = parts->camera;
    AudioSource& zoneSound = GameObject::Create("ZoneSound").AddComponent<AudioSource>();
    zoneSound.clip = SoundSynth::Get(Sounds::RingFill);
    zoneSound.loop = true;
    ui.ParkingAudio = zoneSound;
    BuildBriefing(canvas);  // first, so the pause and result panels draw over it
  }, 0.25f);
  build.AddStep([parts] {
    Canvas* canvas = parts->canvas.Get();
    if (!canvas || !parts->ui || !parts->keys) return;
    DrivingHud& hud = canvas->GetGameObject().AddComponent<DrivingHud>();
    BuildHud(*parts->ui, *parts->keys, hud, *canvas);
  }, 0.15f);
  build.AddStep([parts] {
    Canvas* canvas = parts->canvas.Get();
    if (!canvas) return;
    // The compass follows the chase camera and points at the stop, then at the finish.
    GameObject& compassObject = GameObject::Create("Compass");
    compassObject.GetTransform().SetParent(&canvas->GetTransform(), false);
    Widget& compassArea = compassObject.AddComponent<Widget>();
    compassArea.SetRect(760, 290, 220, 220);  // under the pause button
    compassArea.SetAnchor(Anchor::TopRight());
    Compass& compass = compassObject.AddComponent<Compass>();
    compass.cameraSource = [] {
      gameplayUImanager* screen = gameplayUImanager::instance.Get();
      Camera* cam = screen ? screen->ChaseCamera.Get() : nullptr;
      return cam ? Handle<GameObject>(cam->GetGameObject()) : Handle<GameObject>();
    };
    CompassGuide& guide = compassObject.AddComponent<CompassGuide>();
    guide.compass = compass;
    guide.beacon = BuildBeacon();
    BuildMinimap(*canvas);
  }, 0.1f);
  build.AddStep([] { LoaderPanel::Build(); }, 0.2f);
}

}  // namespace GameplayScene
