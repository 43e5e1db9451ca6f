#include "content/GameplayScene.h"

#include "content/CityBuilder.h"
#include "content/CityTraffic.h"
#include "content/FreeDriveData.h"
#include "content/GameplayTemplates.h"
#include "content/LoaderPanel.h"
#include "content/SoundSynth.h"
#include "content/UiFactory.h"
#include "core/GamePlayController.h"
#include "core/GameplayKeys.h"
#include "core/gameplayUImanager.h"
#include "freedrive/TrafficManager.h"
#include "freedrive/TrafficSwitch.h"
#include "game/ButtonNames.h"
#include "mission/CompassGuide.h"
#include "mission/CrowdFocus.h"
#include "mission/TypeWriterEffects.h"
#include "platform/AudioListener.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/compass/Compass.h"
#include "platform/rendering/Camera.h"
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

void BuildHud(gameplayUImanager& ui, GameplayKeys& keys, Canvas& canvas) {
  Handle<gameplayUImanager> h(&ui);
  const Color panel{0.06f, 0.08f, 0.12f, 0.9f};

  // Top bar: kill counter, pause.
  Panel& kills = MakePanel(canvas, "KillBox", -760, 470, 340, 100, {0, 0, 0, 0.45f});
  MakeText(kills, "KillLabel", "HITS", -70, 0, 160, 80, 38, {1, 0.75f, 0.7f, 1});
  Text& counter = MakeText(kills, "KilledPassenger", "0", 90, 0, 120, 80, 56);
  ui.KilledPassenger = counter;
  UiButton(canvas, ButtonNames::Pause, "II", 860, 470, 120, 110, h, {&gameplayUImanager::PauseButton});

  // The progress ring of the zones, hidden until the bus is in one.
  Image& ring = MakeImage(canvas, "ParkingImage", 0, 250, 220, 220, {1.0f, 0.85f, 0.1f, 1});
  ring.fill = ImageFill::Radial;
  ring.SetFillAmount(0);
  ring.SetEnabled(false);
  ui.ParkingImage = ring;

  // Offered while the bus is stuck.
  Panel& hint = MakePanel(canvas, "ResetHint", 0, 380, 760, 100, {0, 0, 0, 0.55f});
  MakeText(hint, "ResetHintText", "Press R to reset", 0, 0, 720, 90, 52);
  keys.ResetHint = Hidden(hint);

  // The door button a stop's door trigger shows.
  ui.DoorButton = Hidden(UiButton(canvas, "DoorButton", "DOOR", 560, -120, 220, 110, h, {&gameplayUImanager::ToggleDoors}));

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

  Panel& done = MakePanel(canvas, "CompletePanel", 0, 0, 1100, 640, panel);
  MakeText(done, "CompleteTitle", "MISSION COMPLETE", 0, 220, 1000, 120, 80, {0.5f, 1.0f, 0.55f, 1});
  MakeText(done, "CompleteReward", "+300 XP", 0, 90, 600, 90, 56, {1.0f, 0.85f, 0.2f, 1});
  Button& next = UiButton(done, "CompleteNext", "NEXT", 0, -50, 520, 110, h, {&gameplayUImanager::Next});
  ui.NextButton = next.GetGameObject();
  UiButton(done, "CompleteRestart", "RESTART", -280, -200, 480, 100, h, {&gameplayUImanager::Restart});
  UiButton(done, ButtonNames::CompleteGarage, "GARAGE", 280, -200, 480, 100, h, {&gameplayUImanager::BackToGarage});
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

}  // namespace

void Build(SceneBuild& build) {
  CityBuilder::Build(build);
  build.AddStep([] {
    // The driving camera; the stops' cut-scene cameras draw over it while they are on.
    GameObject& camObject = GameObject::Create("ChaseCamera");
    Camera& camera = camObject.AddComponent<Camera>();
    camera.depth = 1;
    camera.farClipPlane = 600;
    ChaseCamera& chase = camObject.AddComponent<ChaseCamera>();

    // The city's traffic, when "Traffic" is on: it waits for the mission's bus and keeps off
    // the lanes of the mission's stops and finish.
    if (std::optional<FreeDriveData> data = FreeDriveData::Load(CityBuilder::City())) {
      TrafficManager& traffic = CityTraffic::Make(CityBuilder::City(), *data, camObject);
      GameObject::Create("TrafficSwitch").AddComponent<TrafficSwitch>().Traffic = traffic.GetGameObject();
    }

    GameObject& ctrl = GameObject::Create("GameController");
    GamePlayController& run = ctrl.AddComponent<GamePlayController>();
    run.Chase = chase;
    ctrl.AddComponent<CrowdFocus>();
    run.Buses = GameplayTemplates::Buses();
    run.Missions = GameplayTemplates::Missions();
    const MissionCatalogData& data = CityBuilder::Missions();
    run.instantiatePoint = MissionCatalog::SpotPosition(data.depot, CityBuilder::City());

    Canvas& canvas = MakeCanvas("GameplayCanvas", 1);
    GameObject& controls = GameObject::Create("OnScreenControls");
    controls.GetTransform().SetParent(&canvas.GetTransform(), false);
    controls.AddComponent<Widget>().SetRect(0, 0, 1920, 1080);
    controls.AddComponent<OnScreenControls>();

    gameplayUImanager& ui = canvas.GetGameObject().AddComponent<gameplayUImanager>();
    canvas.GetGameObject().AddComponent<AudioSource>();  // the buttons' click
    GameplayKeys& keys = canvas.GetGameObject().AddComponent<GameplayKeys>();
    keys.HornClip = SoundSynth::Get(Sounds::Horn);
    ui.ChaseCamera = camera;
    AudioSource& zoneSound = GameObject::Create("ZoneSound").AddComponent<AudioSource>();
    zoneSound.clip = SoundSynth::Get(Sounds::RingFill);
    zoneSound.loop = true;
    ui.ParkingAudio = zoneSound;
    BuildBriefing(canvas);  // first, so the pause and result panels draw over it
    BuildHud(ui, keys, canvas);

    // The compass follows the chase camera and points at the stop, then at the finish.
    GameObject& compassObject = GameObject::Create("Compass");
    compassObject.GetTransform().SetParent(&canvas.GetTransform(), false);
    compassObject.AddComponent<Widget>().SetRect(760, 290, 220, 220);  // under the pause button
    Compass& compass = compassObject.AddComponent<Compass>();
    compass.cameraSource = [] {
      gameplayUImanager* screen = gameplayUImanager::instance.Get();
      Camera* cam = screen ? screen->ChaseCamera.Get() : nullptr;
      return cam ? Handle<GameObject>(cam->GetGameObject()) : Handle<GameObject>();
    };
    compassObject.AddComponent<CompassGuide>().compass = compass;
  }, 1.0f);
  build.AddStep([] { LoaderPanel::Build(); }, 0.2f);
}

}  // namespace GameplayScene
