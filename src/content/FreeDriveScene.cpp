/*
 * Queues the load steps of the drive: the city, the engine sound, one step for the drive's own
 * objects, and the loader panel. The objects' step reads the finished city, then passes what it
 * makes along: the camera object goes to the traffic, and the traffic and the chase camera go to
 * the bus spawner. The pause menu shares one handle to its panel among its buttons and halts the
 * game through the time scale.
 */
#include "content/FreeDriveScene.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/CityBuilder.h"
#include "content/SoundSynth.h"
#include "content/CityTraffic.h"
#include "content/FreeDriveData.h"
#include "content/GameplayTemplates.h"
#include "content/LoaderPanel.h"
#include "content/UiFactory.h"
#include "freedrive/FreeDriveKeys.h"
#include "freedrive/PlayerCarSpawner.h"
#include "frontend/LoadingManager.h"
#include "game/ButtonNames.h"
#include "game/ControlBindings.h"
#include "game/SceneNames.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/rendering/Camera.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/OnScreenControls.h"

namespace FreeDriveScene {

namespace {

constexpr float kSpawnHeightM = 0.6f;  // the bus drops onto its wheels

// With no live loader this does nothing, and the pause menu stays up.
void LoadThroughLoader(const char* scene) {
  if (LoadingManager* loader = LoadingManager::instance.Get()) loader->LoadScene(scene);
}

// The pause button and its menu (Esc and the pad's Start too): carry on, or back to the garage
// or the main menu.
void BuildHud() {
  using namespace UiFactory;
  Canvas& canvas = MakeCanvas("FreeDriveCanvas", 1);
  MakeDriveControls(canvas);

  Panel& title = MakePanel(canvas, "FreeDriveTitle", -760, 470, 340, 90, {0, 0, 0, 0.45f});
  title.SetAnchor(Anchor::TopLeft());
  MakeText(title, "FreeDriveLabel", "FREE DRIVE", 0, 0, 320, 80, 42, {0.98f, 0.74f, 0.16f, 1});

  Panel& pause = MakePanel(canvas, "PausePanel", 0, 0, 900, 620, {0.06f, 0.08f, 0.12f, 0.92f});
  // The callbacks run long after this function has returned, so they share a handle and look the
  // panel up at each press; if it is gone they skip it.
  auto panel = std::make_shared<Handle<GameObject>>(pause.GetGameObject());
  MakeButton(canvas, ButtonNames::Pause, "II", 860, 470, 120, 110, [panel] {
    if (GameObject* p = panel->Get()) p->SetActive(true);
    // Held controls are let go on pausing, so that no pedal is still down when the drive carries
    // on.
    if (OnScreenControls* c = OnScreenControls::instance.Get()) c->ReleaseAll();
    Time::SetTimeScale(0);
  }).SetAnchor(Anchor::TopRight());
  MakeText(pause, "PauseTitle", "PAUSED", 0, 210, 800, 110, 80);
  // Sets the scale to a fixed 1, not to whatever it was before the pause. Both CONTINUE and RESET
  // BUS use it.
  auto resume = [panel] {
    if (GameObject* p = panel->Get()) p->SetActive(false);
    Time::SetTimeScale(1);
  };
  MakeButton(pause, ButtonNames::PauseContinue, "CONTINUE", -230, 60, 400, 110, resume);
  MakeButton(pause, ButtonNames::PauseResetBus, "RESET BUS", 230, 60, 400, 110, [resume] {
    FreeDriveKeys::ResetBus();
    resume();
  });
  MakeButton(pause, "PauseGarage", "GARAGE", -230, -120, 400, 100, [] { LoadThroughLoader(SceneNames::Garage); });
  MakeButton(pause, "PauseMainMenu", "MAIN MENU", 230, -120, 400, 100, [] { LoadThroughLoader(SceneNames::MainMenu); });
  pause.GetGameObject().SetActive(false);
  FreeDriveKeys& keys = canvas.GetGameObject().AddComponent<FreeDriveKeys>();
  keys.PausePanel = pause.GetGameObject();
  Panel& hint = MakePanel(canvas, "ResetHint", 0, 380, 760, 100, {0, 0, 0, 0.55f});
  hint.SetAnchor(Anchor::Top());
  // The label is read once, here, so the hint names the key bound when the scene was built.
  const std::string resetKey = ControlBindings::KeyLabel(DriveAction::Reset);
  MakeText(hint, "ResetHintText", "Press " + resetKey + " to reset", 0, 0, 720, 90, 52);
  hint.GetGameObject().SetActive(false);
  keys.ResetHint = hint.GetGameObject();
}

}  // namespace

void Build(SceneBuild& build) {
  CityBuilder::Build(build);
  // The sounds the bus takes when the spawner makes it.
  SoundSynth::AddMakeSteps(build, {Sounds::EngineHum});
  // The city is fetched inside the step, not while the steps are being queued, because the city's
  // own steps have to run first.
  build.AddStep([] {
    const CityLayout& city = CityBuilder::City();
    std::optional<FreeDriveData> data = FreeDriveData::Load(city);
    if (!data) {
      // Still a drive: the first street, and no traffic.
      data = FreeDriveData{{0, 0}, {1, 0}, 0.5f, TrafficSettings{}, {}};
      // This fallback does not pass through Parse, so its rule is kept by hand: no more cars near
      // the bus than there are cars. With no cars, the colour list may stay empty.
      data->traffic.cars = 0;
      data->traffic.nearbyCars = 0;
    }

    GameObject& camObject = GameObject::Create("ChaseCamera");
    Camera& camera = camObject.AddComponent<Camera>();
    camera.depth = 1;
    camera.farClipPlane = 600;
    ChaseCamera& chase = camObject.AddComponent<ChaseCamera>();

    GameObject& traffic = CityTraffic::Make(city, *data, camObject).GetGameObject();

    GameObject& spawnerObject = GameObject::Create("PlayerCarSpawner");
    PlayerCarSpawner& spawner = spawnerObject.AddComponent<PlayerCarSpawner>();
    spawner.PlayerCars = GameplayTemplates::Buses();
    spawner.Traffic = traffic;
    spawner.Chase = chase;
    const Vector3 heading = CityLayout::Heading(data->spawnFrom, data->spawnTo);
    // With `spawnAlong` at 0.5 this is halfway along the lane.
    spawner.SpawnPosition = city.LanePoint(data->spawnFrom, data->spawnTo, data->spawnAlong) +
                            Vector3(0, kSpawnHeightM, 0);
    // Yaw is counted from +z toward +x, hence x before z: a heading of (1, 0, 0) gives 90 degrees,
    // and (0, 0, 1) gives 0.
    spawner.SpawnYawDegrees = std::atan2(heading.x, heading.z) * Mathf::Rad2Deg;

    BuildHud();
  }, 1.0f);
  build.AddStep([] { LoaderPanel::Build(); }, 0.2f);
}

}  // namespace FreeDriveScene
