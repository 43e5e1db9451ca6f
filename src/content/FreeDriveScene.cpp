#include "content/FreeDriveScene.h"

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "content/CityBuilder.h"
#include "content/ContentData.h"
#include "content/DataCheck.h"
#include "content/GameplayTemplates.h"
#include "content/LoaderPanel.h"
#include "content/UiFactory.h"
#include "frontend/LoadingManager.h"
#include "game/SceneNames.h"
#include "garage/PlayerCarSpawner.h"
#include "platform/Debug.h"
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

using nlohmann::json;

constexpr float kZebraM = 3.0f;      // the zebra crossing's depth beside each intersection
constexpr float kStopLineM = 1.0f;   // stop line this far before the zebra
constexpr float kLaneStartM = 0.5f;  // a lane starts this far past the zebra on the far side
constexpr float kSpawnHeightM = 0.6f;  // the bus drops onto its wheels

bool ReadNode(DataCheck& check, const json& object, std::string_view field, const CityLayout& city, GridNode& out) {
  auto it = object.find(field);
  if (it == object.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
      !(*it)[1].is_number_integer()) {
    return check.Fail(field, "must be a crossing [column, row]");
  }
  out = {(*it)[0].get<int>(), (*it)[1].get<int>()};
  if (!city.IsNode(out)) {
    return check.Fail(field, "names no crossing of the city: columns 0 to " +
                                 std::to_string(city.Settings().columns - 1) + ", rows 0 to " +
                                 std::to_string(city.Settings().rows - 1));
  }
  return true;
}

bool ReadTraffic(DataCheck& check, const json& doc, TrafficSettings& t) {
  auto it = doc.find("traffic");
  if (it == doc.end() || !it->is_object()) return check.Fail("traffic", "must be an object of the traffic's numbers");
  const json& o = *it;
  check.SetPrefix("traffic.");
  int seed = 0;
  const bool ok = check.Int(o, "cars", 0, 200, t.cars) && check.Float(o, "cruiseSpeedKmh", 5, 90, t.cruiseSpeedKmh) &&
                  check.Float(o, "turnSpeedKmh", 3, 60, t.turnSpeedKmh) &&
                  check.Float(o, "accelerationMs2", 0.2f, 10, t.accelerationMs2) &&
                  check.Float(o, "brakingMs2", 0.5f, 12, t.brakingMs2) && check.Float(o, "gapM", 0.5f, 20, t.gapM) &&
                  check.Float(o, "headwaySeconds", 0, 5, t.headwaySeconds) &&
                  check.Float(o, "stopSeconds", 0, 10, t.stopSeconds) &&
                  check.Float(o, "lookAheadM", 5, 200, t.lookAheadM) &&
                  check.Float(o, "carLengthM", 2, 8, t.carLengthM) && check.Float(o, "carWidthM", 1, 3, t.carWidthM) &&
                  check.Int(o, "seed", 0, 1000000, seed);
  check.SetPrefix("");
  t.seed = static_cast<std::uint32_t>(seed);
  return ok;
}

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

// The pause button and its menu: carry on, or back to the garage or the main menu.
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
  MakeButton(canvas, "PauseButton", "II", 860, 470, 120, 110, [panel] {
    if (GameObject* p = panel->Get()) p->SetActive(true);
    if (OnScreenControls* c = OnScreenControls::instance.Get()) c->ReleaseAll();
    Time::SetTimeScale(0);
  });
  MakeText(pause, "PauseTitle", "PAUSED", 0, 210, 800, 110, 80);
  MakeButton(pause, "PauseContinue", "CONTINUE", 0, 60, 520, 110, [panel] {
    if (GameObject* p = panel->Get()) p->SetActive(false);
    Time::SetTimeScale(1);
  });
  MakeButton(pause, "PauseGarage", "GARAGE", -230, -120, 400, 100, [] { LoadThroughLoader(SceneNames::Garage); });
  MakeButton(pause, "PauseMainMenu", "MAIN MENU", 230, -120, 400, 100, [] { LoadThroughLoader(SceneNames::MainMenu); });
  pause.GetGameObject().SetActive(false);
}

}  // namespace

std::optional<FreeDriveData> Parse(std::string_view text, std::string_view fileName, const CityLayout& city,
                                   std::string& error) {
  DataCheck check(fileName);
  json doc;
  FreeDriveData d;
  auto fail = [&]() -> std::optional<FreeDriveData> {
    error = check.Error();
    return std::nullopt;
  };
  if (!check.Parse(text, doc)) return fail();
  for (const auto& item : doc.items()) {
    if (item.key() != "note" && item.key() != "spawn" && item.key() != "traffic" && item.key() != "carColors") {
      check.Fail(item.key(), "is not a field of this file");
      return fail();
    }
  }
  auto spawn = doc.find("spawn");
  if (spawn == doc.end() || !spawn->is_object()) {
    check.Fail("spawn", "must be an object with from, to and along");
    return fail();
  }
  check.SetPrefix("spawn.");
  if (!ReadNode(check, *spawn, "from", city, d.spawnFrom) || !ReadNode(check, *spawn, "to", city, d.spawnTo) ||
      !check.Float(*spawn, "along", 0.1f, 0.9f, d.spawnAlong)) {
    return fail();
  }
  if (std::abs(d.spawnFrom.i - d.spawnTo.i) + std::abs(d.spawnFrom.j - d.spawnTo.j) != 1) {
    check.Fail("to", "must be a crossing next to 'from', so the bus starts on a street");
    return fail();
  }
  check.SetPrefix("");
  if (!ReadTraffic(check, doc, d.traffic)) return fail();
  auto colors = doc.find("carColors");
  if (colors == doc.end() || !colors->is_array() || colors->empty()) {
    check.Fail("carColors", "must be a list of at least one colour");
    return fail();
  }
  for (size_t i = 0; i < colors->size(); ++i) {
    const json holder = {{"c", (*colors)[i]}};
    std::vector<float> rgba;
    DataCheck one(fileName);
    if (!one.FloatList(holder, "c", 0, 1, rgba, 4)) {
      check.Fail("carColors[" + std::to_string(i) + "]", "must be a colour [r, g, b, a] from 0 to 1");
      return fail();
    }
    d.carColors.push_back({rgba[0], rgba[1], rgba[2], rgba[3]});
  }
  return d;
}

std::optional<FreeDriveData> Load(const CityLayout& city) {
  const std::optional<std::string> text = ContentData::Read(FileName);
  if (!text) return std::nullopt;
  std::string error;
  std::optional<FreeDriveData> d = Parse(*text, FileName, city, error);
  if (!d) Debug::LogError(error);
  return d;
}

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
    std::optional<FreeDriveData> data = Load(city);
    if (!data) {
      // Still a drive: the first street, and no traffic.
      data = FreeDriveData{{0, 0}, {1, 0}, 0.5f, TrafficSettings{}, {}};
      data->traffic.cars = 0;
    }

    GameObject& camObject = GameObject::Create("ChaseCamera");
    Camera& camera = camObject.AddComponent<Camera>();
    camera.depth = 1;
    camera.farClipPlane = 600;
    camObject.AddComponent<ChaseCamera>();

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
    const Vector3 heading = CityLayout::Heading(data->spawnFrom, data->spawnTo);
    spawner.SpawnPosition = city.LanePoint(data->spawnFrom, data->spawnTo, data->spawnAlong) +
                            Vector3(0, kSpawnHeightM, 0);
    spawner.SpawnYawDegrees = std::atan2(heading.x, heading.z) * Mathf::Rad2Deg;

    BuildHud();
  }, 1.0f);
  build.AddStep([] { LoaderPanel::Build(); }, 0.2f);
}

}  // namespace FreeDriveScene
