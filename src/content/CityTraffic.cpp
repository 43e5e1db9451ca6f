#include "content/CityTraffic.h"

#include <memory>
#include <string>

#include "content/SceneParts.h"
#include "freedrive/TrafficManager.h"
#include "game/GameTags.h"
#include "platform/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshBuilder.h"
#include "platform/rendering/MeshRenderer.h"

namespace CityTraffic {

namespace {

constexpr float kZebraM = 3.0f;      // the zebra crossing's depth beside each intersection
constexpr float kStopLineM = 1.0f;   // a waiting car's front this far before the zebra
constexpr float kLaneStartM = 0.5f;  // a car's back this far past the zebra where a lane starts

// The cars' surfaces share one slight metalness.
std::shared_ptr<Material> Paint(const std::string& name, Color c, float gloss) { return SceneParts::Paint(name, c, gloss, 0.1f); }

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

}  // namespace

TrafficNetwork Network(const CityLayout& city, float carLengthM) {
  TrafficNetwork n;
  n.laneWidth = city.Settings().laneWidth;
  const int columns = city.Settings().columns, rows = city.Settings().rows;
  const float r = city.RoadWidth() * 0.5f, pitch = city.Pitch();
  // A lane's ends are where a car's centre stands: at the stop line the whole car waits
  // short of the zebra, leaving the crossing's corners to a bus that swings wide.
  const float stop = r + kZebraM + kStopLineM + carLengthM * 0.5f;
  const float start = r + kZebraM + kLaneStartM + carLengthM * 0.5f;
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
      car.SetTag(GameTags::Vehicle);  // its collider kills a pedestrian it touches
      MeshRenderer& r = car.AddComponent<MeshRenderer>();
      r.SetMesh(mesh);
      r.SetSharedMaterials({paint, glass, tyre});
      Rigidbody& body = car.AddComponent<Rigidbody>();
      body.SetMass(1300);
      body.SetKinematic(true);  // the traffic moves it; the bus bumps into it
      BoxCollider& box = car.AddComponent<BoxCollider>();
      box.SetSize(size);
      box.SetCenter({0, size.y * 0.5f, 0});
      // Its bodywork as a trigger too: people are carried by their agents as the cars are by
      // the traffic, and two carried bodies never collide, so this is how a car touches one.
      GameObject& feel = GameObject::Create("CarFeel");
      feel.GetTransform().SetParent(&car.GetTransform(), false);
      feel.SetLayer(Layers::kVehicle);
      feel.SetTag(GameTags::Vehicle);
      BoxCollider& trigger = feel.AddComponent<BoxCollider>();
      trigger.SetSize(size + Vector3{0.1f, 0, 0.1f});
      trigger.SetCenter({0, size.y * 0.5f, 0});
      trigger.SetTrigger(true);
      return car;
    });
  }
  return out;
}

TrafficManager& Make(const CityLayout& city, const FreeDriveData& data, GameObject& view) {
  GameObject& traffic = GameObject::Create("Traffic");
  traffic.SetActive(false);
  TrafficManager& manager = traffic.AddComponent<TrafficManager>();
  manager.Network = Network(city, data.traffic.carLengthM);
  manager.Settings = data.traffic;
  manager.CarTemplates = CarTemplates(data);
  manager.View = view;
  manager.WaitForPlayer = true;
  return manager;
}

}  // namespace CityTraffic
