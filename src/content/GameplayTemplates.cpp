#include "content/GameplayTemplates.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/BusCatalog.h"
#include "content/CityBuilder.h"
#include "content/ContentData.h"
#include "content/GameMeshes.h"
#include "content/SceneParts.h"
#include "content/SoundSynth.h"
#include "core/LevelHandler.h"
#include "freedrive/TrafficKeepOut.h"
#include "game/GameTags.h"
#include "mission/AICharacterControl.h"
#include "mission/AgentScript.h"
#include "mission/BusStopScript.h"
#include "mission/BusStopsParent.h"
#include "mission/CutSceneCameraSccript.h"
#include "mission/FinishPoint.h"
#include "mission/OrgDestruction.h"
#include "mission/ParkingPoint.h"
#include "mission/ShowDoorButtonTrigger.h"
#include "mission/StandPointScript.h"
#include "mission/StartPoint.h"
#include "mission/ZoneGroundRing.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioSource.h"
#include "platform/characters/HumanoidMotor.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/FigureRenderer.h"
#include "platform/rendering/FillRing.h"
#include "platform/rendering/GraphicsQuality.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshFactory.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/vehicle/EngineSound.h"
#include "platform/vehicle/PlayerDriver.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleDoors.h"
#include "platform/vehicle/VehicleRecovery.h"

namespace GameplayTemplates {

namespace {

constexpr float kChassisClearance = 0.45f;  // metres from the ground to the bottom of the body
constexpr float kCurbHeight = 0.15f;

std::shared_ptr<Material> Mat(const std::string& name, Color c, float gloss = 0.2f, float metal = 0) {
  return SceneParts::Paint(name, c, gloss, metal);
}

GameObject& Child(const std::string& name, GameObject& parent, Vector3 localPosition) {
  GameObject& o = GameObject::Create(name);
  o.GetTransform().SetParent(&parent.GetTransform(), false);
  o.GetTransform().SetLocalPosition(localPosition);
  return o;
}

void Draw(GameObject& o, std::shared_ptr<const Mesh> mesh, std::vector<std::shared_ptr<Material>> mats) {
  MeshRenderer& r = o.AddComponent<MeshRenderer>();
  r.SetMesh(std::move(mesh));
  r.SetSharedMaterials(std::move(mats));
}

BoxCollider& Box(GameObject& o, Vector3 size, Vector3 center, bool trigger) {
  BoxCollider& c = o.AddComponent<BoxCollider>();
  c.SetSize(size);
  c.SetCenter(center);
  c.SetTrigger(trigger);
  return c;
}

std::shared_ptr<const AnimatorController> PeopleAnimation() {
  static const std::shared_ptr<const AnimatorController> controller = [] {
    std::optional<std::string> text = ContentData::Read("people_animation.json");
    if (!text) {
      Debug::LogError("people_animation.json: the file is missing from the build");
      return std::shared_ptr<const AnimatorController>(std::make_shared<AnimatorController>());
    }
    std::shared_ptr<AnimatorController> c = AnimatorController::FromJson(*text, "people_animation.json");
    return std::shared_ptr<const AnimatorController>(c ? c : std::make_shared<AnimatorController>());
  }();
  return controller;
}

// A rotation that turns +z (a template's forward) to `heading` on the ground plane.
Quaternion Facing(Vector3 heading) { return Quaternion::LookRotation(heading, Vector3::Up()); }

// The traffic keeps off the lane round `o` (a stop, a zone): its bay, where the bus halts.
void KeepTrafficOut(GameObject& o) {
  TrafficKeepOut& area = o.AddComponent<TrafficKeepOut>();
  area.halfLengthM = kStopBayHalfLengthM;
  area.halfWidthM = CityBuilder::City().Settings().laneWidth * 0.5f;
}

// ---- the zones: a trigger box with a translucent floor marker ----
GameObject& Zone(const std::string& name, GameObject& parent, Vector3 localPosition, Vector3 size, Color color) {
  GameObject& zone = Child(name, parent, localPosition);
  Box(zone, size, {0, size.y * 0.5f, 0}, true);
  static const std::shared_ptr<Mesh> ring = MeshFactory::Ring(2.2f, 3.0f, 40);
  GameObject& marker = Child(name + "Marker", zone, {0, 0.03f, 0});
  Draw(marker, ring, {Mat(name + "Glow", color, 0.0f)});
  marker.GetTransform().SetLocalScale({size.x / 5.0f, 1, size.z / 5.0f});
  GameObject& fillObject = Child(name + "Fill", zone, {0, 0.05f, 0});
  FillRing& fill = fillObject.AddComponent<FillRing>();
  fill.color = {color.r, color.g, color.b, 0.9f};
  zone.AddComponent<ZoneGroundRing>().ring = fill;
  return zone;
}

GameObject& Passenger(GameObject& stop, int n, Vector3 localPosition) {
  GameObject& p = Child("Passenger" + std::to_string(n), stop, localPosition);
  p.SetTag(GameTags::Girl);
  p.SetLayer(Layers::kPedestrian);
  // A kinematic body carried by its agent: solid for the standing point's trigger, and a
  // trigger of its own that feels the bus's body at the door.
  Rigidbody& body = p.AddComponent<Rigidbody>();
  body.SetMass(60);
  body.SetKinematic(true);
  body.SetCenterOfMass({0, 0.85f, 0});
  CapsuleCollider& solid = p.AddComponent<CapsuleCollider>();
  solid.SetRadius(0.25f);
  solid.SetHeight(1.7f);
  solid.SetCenter({0, 0.85f, 0});
  SphereCollider& feel = p.AddComponent<SphereCollider>();
  feel.SetRadius(0.7f);
  feel.SetCenter({0, 0.9f, 0});
  feel.SetTrigger(true);
  Animator& animator = p.AddComponent<Animator>();
  animator.SetController(PeopleAnimation());
  p.AddComponent<FigureRenderer>();  // drawn as a jointed figure posed by the animator
  NavMeshAgent& agent = p.AddComponent<NavMeshAgent>();
  agent.SetSpeed(1.6f);
  agent.SetRadius(0.3f);
  agent.SetHeight(1.7f);
  agent.SetAreaMask(kAllAreasMask);
  agent.SetEnabled(false);
  AgentScript& script = p.AddComponent<AgentScript>();
  script.agent = agent;
  script.SetEnabled(false);
  return p;
}

// One bus stop: shelter, zone, standing point, door trigger, stop camera, four passengers.
BusStopScript& Stop(GameObject& mission, const std::string& name, const StreetSpot& spot, bool parking, int stopIndex) {
  const CityLayout& city = CityBuilder::City();
  const Vector3 lane = MissionCatalog::SpotPosition(spot, city);
  const Vector3 heading = CityLayout::Heading(spot.from, spot.to);
  const float half = city.Settings().laneWidth * 0.5f;

  GameObject& stop = Child(name, mission, {});
  stop.GetTransform().SetPosition(lane);
  stop.GetTransform().SetRotation(Facing(heading));
  BusStopScript& script = stop.AddComponent<BusStopScript>();
  script.busStopIndex = stopIndex;
  KeepTrafficOut(stop);

  // Local axes of the stop: +z along the traffic, +x toward the curb.
  const float curb = half;
  GameObject& shelter = Child("Shelter", stop, {curb + 2.4f, kCurbHeight, 0});
  shelter.GetTransform().SetLocalRotation(Quaternion::Euler({0, -90, 0}));  // open toward the road
  Draw(shelter, GameMeshes::BusShelter(4.0f, 1.6f, 2.6f),
       {Mat("ShelterFrame", {0.25f, 0.3f, 0.35f, 1}, 0.5f, 0.6f), Mat("ShelterGlass", {0.7f, 0.85f, 0.95f, 0.35f}, 0.9f)});

  const Color zoneColour = parking ? Color{0.2f, 0.55f, 1.0f, 0.45f} : Color{1.0f, 0.8f, 0.1f, 0.45f};
  GameObject& zone = Zone(parking ? "ParkingZone" : "BoardingZone", stop, {0, 0, 0}, {3.0f, 2.5f, 6.0f}, zoneColour);
  if (parking) {
    zone.AddComponent<ParkingPoint>();
  } else {
    zone.AddComponent<StartPoint>();
  }
  script.ParkingPoint = zone;

  GameObject& standing = Child("StandingPoint", stop, {curb + 2.0f, kCurbHeight, -9.0f});
  Box(standing, {1.2f, 2.0f, 1.2f}, {0, 1.0f, 0}, true);
  standing.AddComponent<StandPointScript>();
  script.StandingPoint = standing;

  // Over the bus's door side, where a bus that stands in the zone reaches.
  GameObject& door = Child("DoorTrigger", stop, {curb - 1.75f, 0, 2.0f});
  Box(door, {2.0f, 3.0f, 3.0f}, {0, 1.5f, 0}, true);
  // Its button is the gameplay screen's, which the trigger asks for once the screen is up.
  door.AddComponent<ShowDoorButtonTrigger>();

  // On the kerb ahead of the bus, looking back along its door side: the front door and the
  // passengers walking from the shelter to it.
  GameObject& cam = Child("CutSceneCamera", stop, {curb + 1.0f, 3.0f, 14.0f});
  Camera& camera = cam.AddComponent<Camera>();
  camera.depth = 5;
  camera.fieldOfView = 50;
  CutSceneCameraSccript& look = cam.AddComponent<CutSceneCameraSccript>();
  look.target = Child("DoorView", stop, {curb - 0.8f, 1.2f, 1.5f});
  cam.SetActive(false);
  script.CutSceneCamera = cam;

  for (int n = 0; n < BusStopScript::kPassengers; ++n) {
    const float along = -3.0f + 2.0f * static_cast<float>(n);
    GameObject& p = Passenger(stop, n, {curb + 1.2f + 0.4f * static_cast<float>(n % 2), kCurbHeight, along});
    script.Girls.push_back(p);
  }
  return script;
}

GameObject& Prop(GameObject& parent, int kind, Vector3 position, Vector3 heading) {
  static const std::shared_ptr<Mesh> lamp = GameMeshes::LampPost(6.0f);
  static const std::shared_ptr<Mesh> bin = GameMeshes::Bin();
  static const std::shared_ptr<Mesh> fence = GameMeshes::Fence(4.0f, 1.1f);
  static const std::shared_ptr<Mesh> cone = GameMeshes::TrafficCone(0.7f);
  static const std::shared_ptr<Mesh> chunk = MeshFactory::Box({0.25f, 0.25f, 0.25f});
  static const char* const names[] = {"Lamp", "Bin", "Fence", "Cone"};
  GameObject& prop = Child(names[kind], parent, {});
  prop.GetTransform().SetPosition(position);
  prop.GetTransform().SetRotation(Facing(heading));
  Rigidbody& body = prop.AddComponent<Rigidbody>();
  GameObject& whole = Child("Whole", prop, {});
  Vector3 size;
  switch (kind) {
    case 0:
      Draw(whole, lamp, {Mat("LampPost", {0.2f, 0.22f, 0.25f, 1}, 0.4f, 0.7f), Mat("LampGlass", {1, 0.95f, 0.75f, 1}, 0.8f)});
      size = {0.3f, 6.0f, 0.3f};
      body.SetMass(80);
      break;
    case 1:
      Draw(whole, bin, {Mat("BinPaint", Color::White())});
      size = {0.6f, 1.0f, 0.6f};
      body.SetMass(20);
      break;
    case 2:
      Draw(whole, fence, {Mat("FencePaint", {0.85f, 0.85f, 0.8f, 1})});
      size = {4.0f, 1.1f, 0.2f};
      body.SetMass(40);
      break;
    default:
      Draw(whole, cone, {Mat("ConePaint", Color::White())});
      size = {0.45f, 0.7f, 0.45f};
      body.SetMass(4);
      break;
  }
  Box(prop, size, {0, size.y * 0.5f, 0}, false);
  OrgDestruction& breakable = prop.AddComponent<OrgDestruction>();
  breakable.Body = whole;
  breakable.HidingObjs.push_back(whole);
  breakable.AutoDestroy = false;  // mission props stand until the bus hits them
  breakable.time = 8;
  const auto chunkMat = Mat("Chunk", {0.5f, 0.5f, 0.5f, 1});
  for (int c = 0; c < 4; ++c) {
    GameObject& piece = Child("Chunk" + std::to_string(c), prop,
                              {0.2f * static_cast<float>(c % 2) - 0.1f, size.y * (0.25f + 0.2f * static_cast<float>(c)), 0});
    Draw(piece, chunk, {chunkMat});
    Box(piece, {0.25f, 0.25f, 0.25f}, {}, false);
    piece.AddComponent<Rigidbody>().SetMass(3);
    piece.SetActive(false);
    breakable.Chunks.push_back(piece);
  }
  AudioSource& sound = prop.AddComponent<AudioSource>();
  sound.clip = SoundSynth::Get(Sounds::Thud);
  return prop;
}

// Props along the route: on the sidewalk's road edge, and cones on the road's edge.
void Props(GameObject& mission, const MissionPlan& m, int index) {
  const CityLayout& city = CityBuilder::City();
  const std::vector<GridNode> nodes = MissionCatalog::RouteNodes(CityBuilder::Missions(), m, city);
  if (nodes.size() < 2) return;
  const float half = city.Settings().laneWidth;
  const int streets = static_cast<int>(nodes.size()) - 1;
  for (int p = 0; p < m.props; ++p) {
    const int s = p % streets;
    const float t = 0.2f + 0.6f * static_cast<float>((p * 7 + index * 3) % 10) / 10.0f;
    const Vector3 h = CityLayout::Heading(nodes[static_cast<size_t>(s)], nodes[static_cast<size_t>(s) + 1]);
    const Vector3 at = city.LanePoint(nodes[static_cast<size_t>(s)], nodes[static_cast<size_t>(s) + 1], t) +
                       CityLayout::RightOf(h) * (half * 0.5f + 0.8f) + Vector3{0, kCurbHeight, 0};
    Prop(mission, p % 3, at, h);
  }
  for (int c = 0; c < m.cones; ++c) {
    const int s = (c * 2 + 1) % streets;
    const float t = 0.3f + 0.4f * static_cast<float>(c % 5) / 5.0f;
    const Vector3 h = CityLayout::Heading(nodes[static_cast<size_t>(s)], nodes[static_cast<size_t>(s) + 1]);
    const Vector3 at = city.LanePoint(nodes[static_cast<size_t>(s)], nodes[static_cast<size_t>(s) + 1], t) +
                       CityLayout::RightOf(h) * (half * 0.5f - 0.4f);
    Prop(mission, 3, at, h);
  }
}

}  // namespace

Vector3 SidewalkPoint() {
  static const std::vector<Rect2> walks = CityBuilder::City().SidewalkRects();
  if (walks.empty()) return {};
  const Rect2& r = walks[static_cast<size_t>(Random::Range(0, static_cast<int>(walks.size())))];
  return {Random::Range(r.minX + 0.5f, r.maxX - 0.5f), kCurbHeight, Random::Range(r.minZ + 0.5f, r.maxZ - 0.5f)};
}

Template Pedestrian() {
  return Template("Pedestrian", []() -> GameObject& {
    GameObject& p = GameObject::Create("Pedestrian");
    p.SetLayer(Layers::kPedestrian);
    Rigidbody& body = p.AddComponent<Rigidbody>();
    body.SetMass(70);
    body.SetKinematic(true);  // carried by its agent; the ragdoll takes over when it dies
    // A walker is no bollard: a bus passes through it and it is shoved aside (or killed).
    body.SetContactResponse(false);
    body.SetFreezeRotation(true);
    // The capsule sits on the centre of mass, so the body is the capsule itself rather than a
    // compound: rays that skip people then reject it without testing its shape.
    body.SetCenterOfMass({0, 0.875f, 0});
    CapsuleCollider& solid = p.AddComponent<CapsuleCollider>();
    solid.SetRadius(0.3f);
    solid.SetHeight(1.75f);
    solid.SetCenter({0, 0.875f, 0});
    Animator& animator = p.AddComponent<Animator>();
    animator.SetController(PeopleAnimation());
    p.AddComponent<FigureRenderer>();  // drawn as a jointed figure posed by the animator
    // The agent carries the body along its path; the motor turns it and sets the pace.
    p.AddComponent<HumanoidMotor>().movesBody = false;
    NavMeshAgent& agent = p.AddComponent<NavMeshAgent>();
    agent.SetSpeed(1.3f);
    agent.SetRadius(0.3f);
    agent.SetHeight(1.75f);
    agent.SetStoppingDistance(0.5f);
    agent.SetAreaMask(kSidewalkAreaMask);
    AudioSource& voice = p.AddComponent<AudioSource>();
    (void)voice;
    GameObject& ragdoll = Child("RagdollRoot", p, {0, 0.95f, 0});
    AICharacterControl& ai = p.AddComponent<AICharacterControl>();
    ai.playerRoot = ragdoll;
    ai.deathSoundClips = {SoundSynth::Get(Sounds::Thud)};
    return p;
  });
}

namespace {

// A reset puts the bus on the nearest lane, its rear clear of the crossing behind it; a bus that
// gets past the city's barrier or drops 5 m under the streets is put back by itself.
void AddRecovery(GameObject& bus) {
  const CityLayout& city = CityBuilder::City();
  VehicleRecovery& recovery = bus.AddComponent<VehicleRecovery>();
  for (const RouteLeg& lane : city.Lanes(8.0f)) recovery.Lanes.push_back({lane.from, lane.to});
  const Rect2 area = city.Bounds();
  constexpr float kMarginM = 3.0f;
  recovery.AreaMin = {area.minX - kMarginM, -5.0f, area.minZ - kMarginM};
  recovery.AreaMax = {area.maxX + kMarginM, 1e9f, area.maxZ + kMarginM};
}

// The doors on the right: two leaves to each doorway that step out and slide apart, over a
// dark opening; passengers step in at the front one.
void AddDoors(GameObject& bus, const BusModel& design, GameObject& model) {
  const MeshRenderer* body = model.GetComponent<MeshRenderer>();
  const std::vector<std::shared_ptr<Material>> paint = body ? body->SharedMaterials() : std::vector<std::shared_ptr<Material>>{};
  if (paint.size() < 4) return;
  const std::shared_ptr<Material>& glass = paint[1];
  const std::shared_ptr<Material>& trim = paint[3];
  VehicleDoors& doors = bus.AddComponent<VehicleDoors>();
  const float side = design.widthM * 0.5f;
  int n = 0;
  for (const GameMeshes::BusDoorway& d : GameMeshes::BusDoorways(design.lengthM, design.heightM)) {
    const float height = d.top - d.bottom, middle = (d.top + d.bottom) * 0.5f, leaf = d.width * 0.5f;
    Draw(Child("DoorOpening" + std::to_string(n), bus, {side + 0.015f, middle, d.z}),
         GameMeshes::BusDoorOpening(d.width, height), {trim});
    for (float s : {-1.0f, 1.0f}) {
      const Vector3 closed{side + 0.05f, middle, d.z + s * leaf * 0.5f};
      GameObject& o = Child("DoorLeaf" + std::to_string(n) + (s < 0 ? "Rear" : "Front"), bus, closed);
      Draw(o, GameMeshes::BusDoorLeaf(leaf, height), {trim, glass});
      doors.Leaves.push_back({o, closed, closed + Vector3{0.09f, 0, s * (leaf - 0.04f)}});
    }
    if (n == 0) doors.Entrance = {side + 0.35f, 0, d.z};
    ++n;
  }
}

}  // namespace

Template Bus(const BusModel& design, int index) {
  return Template("Bus" + std::to_string(index), [design, index]() -> GameObject& {
    GameObject& bus = GameObject::Create(design.name);
    bus.SetTag(GameTags::Player);
    bus.SetLayer(Layers::kVehicle);
    Rigidbody& body = bus.AddComponent<Rigidbody>();
    body.SetMass(design.drive.massKg);
    GameObject& chassis = Child("Body", bus, {});
    chassis.SetTag(GameTags::PlayerCollider);
    chassis.SetLayer(Layers::kVehicle);
    const float h = design.heightM - kChassisClearance;
    Box(chassis, {design.widthM, h, design.lengthM}, {0, kChassisClearance + h * 0.5f, 0}, false);
    VehicleController& vehicle = bus.AddComponent<VehicleController>();
    vehicle.Tuning = design.drive;
    vehicle.SetDriver(std::make_shared<PlayerDriver>());  // the player drives, unless another takes the seat
    AddRecovery(bus);
    // The body stands on the ground like the bus it draws, its arches over the driven wheels.
    GameObject& model = Child("Model", bus, {});
    Draw(model, GameMeshes::BusBody(design.lengthM, design.widthM, design.heightM, design.drive.wheelbaseM),
         {Mat("BusBody" + std::to_string(index), {0.95f, 0.75f, 0.1f, 1}, 0.6f, 0.2f),
          Mat("BusGlass" + std::to_string(index), {0.3f, 0.42f, 0.5f, 0.6f}, 0.9f),
          Mat("BusNeon" + std::to_string(index), {0.1f, 0.8f, 1.0f, 1}, 0.5f),
          Mat("BusTrim" + std::to_string(index), Color::White(), 0.4f)});
    AddDoors(bus, design, model);
    GameObject& marker = Child("PlayerCarMarker", bus, {0, design.heightM, 0});
    marker.SetTag(GameTags::PlayerCar);
    AudioSource& hum = bus.AddComponent<AudioSource>();
    hum.clip = SoundSynth::Get(Sounds::EngineHum);
    hum.volume = 0.5f;
    bus.AddComponent<EngineSound>();
    return bus;
  });
}

std::vector<Template> Buses() {
  std::vector<Template> out;
  const std::vector<BusModel>& buses = BusCatalog::Buses();
  for (size_t i = 0; i < buses.size(); ++i) out.push_back(Bus(buses[i], static_cast<int>(i)));
  return out;
}

Template Mission(const MissionPlan& plan, int index) {
  return Template("Mission" + std::to_string(index), [plan, index]() -> GameObject& {
    const CityLayout& city = CityBuilder::City();
    GameObject& mission = GameObject::Create("Mission" + std::to_string(index));
    LevelHandler& level = mission.AddComponent<LevelHandler>();
    BusStopsParent& stops = mission.AddComponent<BusStopsParent>();

    BusStopScript& stop = Stop(mission, "BusStop", plan.stop, false, index * 2);
    stops.AllBusStops.push_back(stop.GetGameObject());
    if (plan.parking) {
      BusStopScript& second = Stop(mission, "ParkingStop", *plan.parking, true, index * 2 + 1);
      stops.AllBusStops.push_back(second.GetGameObject());
    }

    // The start object is the boarding zone; the scene's target beacon stands over it.
    level.StartPoint = stop.ParkingPoint;

    const Vector3 finishAt = MissionCatalog::SpotPosition(plan.finish, city);
    GameObject& finish = Zone("FinishZone", mission, {}, {3.0f, 2.5f, 6.0f}, {0.2f, 1.0f, 0.35f, 0.45f});
    finish.GetTransform().SetPosition(finishAt);
    finish.GetTransform().SetRotation(Facing(CityLayout::Heading(plan.finish.from, plan.finish.to)));
    finish.AddComponent<FinishPoint>();
    KeepTrafficOut(finish);
    level.FinishPoint = finish;

    Props(mission, plan, index);
    const Template walker = Pedestrian();
    // The lower graphics quality levels (slow machines) get a thinner crowd.
    const int walkers = std::min(plan.pedestrians, GraphicsQuality::Current().pedestrianCount);
    for (int n = 0; n < walkers; ++n) {
      Object::Instantiate(walker, SidewalkPoint(), Quaternion::Euler({0, Random::Range(0.0f, 360.0f), 0}))
          .GetTransform()
          .SetParent(&mission.GetTransform(), true);
    }
    return mission;
  });
}

std::vector<Template> Missions() {
  std::vector<Template> out;
  const MissionCatalogData& data = CityBuilder::Missions();
  for (size_t i = 0; i < data.missions.size(); ++i) out.push_back(Mission(data.missions[i], static_cast<int>(i)));
  return out;
}

}  // namespace GameplayTemplates
