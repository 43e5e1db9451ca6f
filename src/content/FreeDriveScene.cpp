#include "content/FreeDriveScene.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/CityBuilder.h"
#include "content/FreeDriveData.h"
#include "content/GameplayTemplates.h"
#include "content/LoaderPanel.h"
#include "content/UiFactory.h"
#include "freedrive/FreeDriveKeys.h"
#include "freedrive/PlayerCarSpawner.h"
#include "frontend/LoadingManager.h"
#include "game/ButtonNames.h"
#include "game/SceneNames.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshBuilder.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/OnScreenControls.h"

namespace FreeDriveScene {

namespace {

constexpr float kZebraM = 3.0f;      // the zebra crossing's depth beside each intersection
constexpr float kStopLineM = 1.0f;   // stop line this far before the zebra
constexpr float kLaneStartM = 0.5f;  // a lane starts this far past the zebra on the far side
constexpr float kSpawnHeightM = 0.6f;  // the bus drops onto its wheels

std::shared_ptr<Material> Paint(const std::string& name, Color c, float gloss) {
  auto m = std::make_shared<Material>(name, c);
  m->SetFloat("_Glossiness", gloss);
  m->SetFloat("_Metallic", 0.1f);
  return m;
}

// A small car, nose toward +z, standing on y = 0. Slots: 0 paint, 1 glass, 2 tyres.
std::shared_ptr<const Mesh> CarMesh(float length, float width) {
  MeshBuilder b("TrafficCar");
  b.AddBox({0, 0.65f, 0}, {width, 0.7f, length});
  b.BeginSubMesh();
  b.AddBox({0, 1.25f, -length * 0.06f}, {width * 0.9f, 0.55f, length * 0.5f});
  b.BeginSubMesh();
  for (float x : {-1.0f, 1.0f}) {
    for (float z : {-1.0f, 1.0f}) {
      const Vector3 hub{x * width * 0.5f, 0.34f, z * length * 0.32f};
      b.AddCylinder(hub - Vector3(0.12f, 0, 0), hub + Vector3(0.12f, 0, 0), 0.34f, 10);
    }
  }
  return b.Build();
}

std::vector<Template> CarTemplates(const FreeDriveData& data) {
  auto mesh = CarMesh(data.traffic.carLengthM, data.traffic.carWidthM);
  auto glass = Paint("CarGlass", {0.2f, 0.28f, 0.34f, 0.8f}, 0.9f);
  auto tyre = Paint("CarTyre", {0.07f, 0.07f, 0.08f, 1}, 0.1f);
  const Vector3 size{data.traffic.carWidthM, 1.5f, data.traffic.carLengthM};
  std::vector<Template> out;
  for (size_t i = 0; i < data.carColors.size(); ++i) {
    auto paint = Paint("CarPaint" + std::to_string(i), data.carColors[i], 0.7f);
    out.emplace_back("TrafficCar" + std::to_string(i), [mesh, paint, glass, tyre, size]() -> GameObject& {
      GameObject& car = GameObject::Create("TrafficCar");
      car.SetLayer(Layers::kVehicle);
      MeshRenderer& r = car.AddComponent<MeshRenderer>();
      r.SetMesh(mesh);
      r.SetSharedMaterials({paint, glass, tyre});
      Rigidbody& body = car.AddComponent<Rigidbody>();
      body.SetMass(1300);
      body.SetKinematic(true);  // the traffic moves it; the bus bumps into it
      BoxCollider& box = car.AddComponent<BoxCollider>();
      box.SetSize(size);
      box.SetCenter({0, size.y * 0.5f, 0});
      return car;
    });
  }
  return out;
}

template <class T>
std::function<void()> Bind(T& target, void (T::*action)()) {
  return [h = Handle<T>(target), action] {
    if (T* t = h.Get()) (t->*action)();
  };
}

void LoadThroughLoader(const char* scene) {
  if (LoadingManager* loader = LoadingManager::instance.Get()) loader->LoadScene(scene);
}

// The pause button and its menu (Esc and the pad's Start too): carry on, or back to the garage
// or the main menu.
void BuildHud() {
  using namespace UiFactory;
  Canvas& canvas = MakeCanvas("FreeDriveCanvas", 1);
  GameObject& controls = GameObject::Create("OnScreenControls");
  controls.GetTransform().SetParent(&canvas.GetTransform(), false);
  controls.AddComponent<Widget>().SetRect(0, 0, 1920, 1080);
  controls.AddComponent<OnScreenControls>();

  Panel& title = MakePanel(canvas, "FreeDriveTitle", -760, 470, 340, 90, {0, 0, 0, 0.45f});
  MakeText(title, "FreeDriveLabel", "FREE DRIVE", 0, 0, 320, 80, 42, {0.98f, 0.74f, 0.16f, 1});

  Panel& pause = MakePanel(canvas, "PausePanel", 0, 0, 900, 620, {0.06f, 0.08f, 0.12f, 0.92f});
  auto panel = std::make_shared<Handle<GameObject>>(pause.GetGameObject());
  MakeButton(canvas, ButtonNames::Pause, "II", 860, 470, 120, 110, [panel] {
    if (GameObject* p = panel->Get()) p->SetActive(true);
    if (OnScreenControls* c = OnScreenControls::instance.Get()) c->ReleaseAll();
    Time::SetTimeScale(0);
  });
  MakeText(pause, "PauseTitle", "PAUSED", 0, 210, 800, 110, 80);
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
  MakeText(hint, "ResetHintText", "Press R to reset", 0, 0, 720, 90, 52);
  hint.GetGameObject().SetActive(false);
  keys.ResetHint = hint.GetGameObject();
}

}  // namespace

TrafficNetwork Network(const CityLayout& city) {
  TrafficNetwork n;
  n.laneWidth = city.Settings().laneWidth;
  const int columns = city.Settings().columns, rows = city.Settings().rows;
  const float r = city.RoadWidth() * 0.5f, pitch = city.Pitch();
  const float stop = r + kZebraM + kStopLineM;
  const float start = r + kZebraM + kLaneStartM;
  auto index = [columns](GridNode g) { return g.j * columns + g.i; };
  n.crossings.resize(static_cast<size_t>(columns * rows));
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      TrafficCrossing& c = n.crossings[static_cast<size_t>(index({i, j}))];
      c.center = city.NodePosition({i, j});
      c.halfSize = stop;
    }
  }
  const GridNode steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const GridNode a{i, j};
      for (const GridNode& s : steps) {
        const GridNode b{i + s.i, j + s.j};
        if (!city.IsNode(b)) continue;
        TrafficLane lane;
        lane.from = index(a);
        lane.to = index(b);
        lane.start = city.LanePoint(a, b, start / pitch);
        lane.end = city.LanePoint(a, b, 1.0f - stop / pitch);
        lane.start.y = lane.end.y = 0;
        n.crossings[static_cast<size_t>(lane.from)].lanesOut.push_back(static_cast<int>(n.lanes.size()));
        n.lanes.push_back(lane);
      }
    }
  }
  return n;
}

void Build(SceneBuild& build) {
  CityBuilder::Build(build);
  build.AddStep([] {
    const CityLayout& city = CityBuilder::City();
    std::optional<FreeDriveData> data = FreeDriveData::Load(city);
    if (!data) {
      // Still a drive: the first street, and no traffic.
      data = FreeDriveData{{0, 0}, {1, 0}, 0.5f, TrafficSettings{}, {}};
      data->traffic.cars = 0;
    }

    GameObject& camObject = GameObject::Create("ChaseCamera");
    Camera& camera = camObject.AddComponent<Camera>();
    camera.depth = 1;
    camera.farClipPlane = 600;
    ChaseCamera& chase = camObject.AddComponent<ChaseCamera>();

    GameObject& traffic = GameObject::Create("Traffic");
    traffic.SetActive(false);
    TrafficManager& manager = traffic.AddComponent<TrafficManager>();
    manager.Network = Network(city);
    manager.Settings = data->traffic;
    manager.CarTemplates = CarTemplates(*data);

    GameObject& spawnerObject = GameObject::Create("PlayerCarSpawner");
    PlayerCarSpawner& spawner = spawnerObject.AddComponent<PlayerCarSpawner>();
    spawner.PlayerCars = GameplayTemplates::Buses();
    spawner.Traffic = traffic;
    spawner.Chase = chase;
    const Vector3 heading = CityLayout::Heading(data->spawnFrom, data->spawnTo);
    spawner.SpawnPosition = city.LanePoint(data->spawnFrom, data->spawnTo, data->spawnAlong) +
                            Vector3(0, kSpawnHeightM, 0);
    spawner.SpawnYawDegrees = std::atan2(heading.x, heading.z) * Mathf::Rad2Deg;

    BuildHud();
  }, 1.0f);
  build.AddStep([] { LoaderPanel::Build(); }, 0.2f);
}

}  // namespace FreeDriveScene
