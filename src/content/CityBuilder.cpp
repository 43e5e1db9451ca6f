#include "content/CityBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/DataCheck.h"
#include "content/GameMeshes.h"
#include "content/SceneParts.h"
#include "mission/ForestMaker.h"
#include "platform/GameObject.h"
#include "platform/Handle.h"
#include "platform/SceneManager.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/rendering/Light.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Mesh.h"
#include "platform/rendering/MeshFactory.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/Occluder.h"

namespace CityBuilder {

namespace {

constexpr float kCurbHeight = 0.15f;
// The city's edge: a concrete barrier along the outer sidewalks that no bus gets over, then a
// verge with trees and a row of houses of the outskirts.
constexpr float kBarrierHeightM = 1.1f;
constexpr float kBarrierThicknessM = 0.6f;
constexpr float kOutskirtGapM = 7.0f;     // barrier to the houses' fronts
constexpr float kOutskirtDepthM = 14.0f;  // the row of houses, deepest
constexpr float kTreeSpacingM = 11.0f;    // along the verge
constexpr int kBayArea = 1;  // navigation area of the stops' bays: passengers may walk there

// The city's surfaces are matte unless they say otherwise.
std::shared_ptr<Material> Mat(const char* name, Color c, float gloss = 0.1f) { return SceneParts::Paint(name, c, gloss); }

struct Palette {
  std::shared_ptr<Material> grass = Mat("Grass", {0.36f, 0.55f, 0.27f, 1});
  std::shared_ptr<Material> asphalt = Mat("Asphalt", {0.22f, 0.23f, 0.25f, 1});
  std::shared_ptr<Material> marking = Mat("LaneMarking", {0.92f, 0.9f, 0.8f, 1});
  std::shared_ptr<Material> pavement = Mat("Pavement", {0.66f, 0.64f, 0.6f, 1});
  std::shared_ptr<Material> zebra = Mat("Crossing", {0.85f, 0.85f, 0.82f, 1});
  std::shared_ptr<Material> lawn = Mat("Lawn", {0.3f, 0.6f, 0.25f, 1});
  std::shared_ptr<Material> trunk = Mat("Trunk", {0.4f, 0.27f, 0.15f, 1});
  std::shared_ptr<Material> leaves = Mat("Leaves", {0.2f, 0.47f, 0.2f, 1});
  std::vector<std::shared_ptr<Material>> walls{Mat("WallSand", {0.82f, 0.74f, 0.6f, 1}),
                                               Mat("WallBrick", {0.62f, 0.34f, 0.27f, 1}),
                                               Mat("WallGrey", {0.6f, 0.62f, 0.66f, 1}),
                                               Mat("WallCream", {0.9f, 0.86f, 0.74f, 1}),
                                               Mat("WallBlue", {0.45f, 0.55f, 0.66f, 1})};
  std::shared_ptr<Material> windows = Mat("Windows", {0.35f, 0.5f, 0.62f, 1}, 0.8f);
  std::shared_ptr<Material> roof = Mat("Roof", {0.3f, 0.3f, 0.32f, 1});
  std::shared_ptr<Material> barrier = Mat("Barrier", {0.74f, 0.72f, 0.68f, 1});
  std::vector<std::shared_ptr<Material>> houses{Mat("HouseWhite", {0.93f, 0.91f, 0.86f, 1}),
                                                Mat("HouseOchre", {0.84f, 0.66f, 0.4f, 1}),
                                                Mat("HouseRose", {0.8f, 0.6f, 0.56f, 1})};
  std::shared_ptr<Material> tiles = Mat("RoofTiles", {0.55f, 0.25f, 0.18f, 1});
};

const Palette& Colours() {
  static const Palette p;
  return p;
}

GameObject& Piece(const std::string& name, Transform& parent, Vector3 position) {
  GameObject& o = GameObject::Create(name);
  o.GetTransform().SetParent(&parent, false);
  o.GetTransform().SetPosition(position);
  return o;
}

void Draw(GameObject& o, std::shared_ptr<const Mesh> mesh, std::vector<std::shared_ptr<Material>> mats) {
  MeshRenderer& r = o.AddComponent<MeshRenderer>();
  r.SetMesh(std::move(mesh));
  r.SetSharedMaterials(std::move(mats));
}

void Solid(GameObject& o, Vector3 size, Vector3 center = {}) {
  BoxCollider& c = o.AddComponent<BoxCollider>();
  c.SetSize(size);
  c.SetCenter(center);
}

Template TreeTemplate() {
  return Template("Tree", [] () -> GameObject& {
    static const std::shared_ptr<Mesh> mesh = GameMeshes::Tree(5.5f);
    GameObject& t = GameObject::Create("Tree");
    Draw(t, mesh, {Colours().trunk, Colours().leaves});
    return t;
  });
}

// The city is built in slices of about a millisecond, which the load runs two or so a frame
// (SceneBuild::AddStep: a cost of 1 is about 2 ms), so no frame of the load builds much of it.
// What one piece of each kind takes to make, ms, as measured on a desktop core.
struct PieceCost {
  static constexpr float road = 0.011f, sidewalk = 0.005f, crossing = 0.016f, barrier = 0.016f, outskirt = 0.024f,
                         building = 0.058f, verge = 0.7f, parks = 0.3f;
};

// Adds `count` pieces to the load, each built by `piece(i, root)` under the city's root (when
// the root is still there), in slices of about 1 ms.
template <class F>
void AddPieces(SceneBuild& build, const std::shared_ptr<Handle<GameObject>>& cityRoot, size_t count, float msEach,
               F piece) {
  const size_t perSlice = std::max<size_t>(1, static_cast<size_t>(1.0f / msEach));
  for (size_t first = 0; first < count; first += perSlice) {
    const size_t last = std::min(count, first + perSlice);
    build.AddStep([cityRoot, piece, first, last] {
      GameObject* root = cityRoot->Get();
      if (!root) return;
      for (size_t i = first; i < last; ++i) piece(i, root->GetTransform());
    }, static_cast<float>(last - first) * msEach / 2.0f);
  }
}

void Ground(Transform& root, const CityLayout& city) {
  const Palette& c = Colours();
  const Rect2 b = city.Bounds();
  // The ground reaches well past the streets and is thick, so nothing falls off or through it;
  // its grass runs on to the horizon the camera sees.
  constexpr float kGroundDepthM = 20.0f;
  GameObject& ground = Piece("Ground", root, {(b.minX + b.maxX) * 0.5f, -kGroundDepthM * 0.5f, (b.minZ + b.maxZ) * 0.5f});
  const float gx = b.maxX - b.minX + 200, gz = b.maxZ - b.minZ + 200;
  Solid(ground, {gx, kGroundDepthM, gz});
  Draw(Piece("Grass", ground.GetTransform(), {(b.minX + b.maxX) * 0.5f, -0.01f, (b.minZ + b.maxZ) * 0.5f}),
       MeshFactory::Plane(gx + 1000, gz + 1000), {c.grass});
}

// Flat marks facing up, each a rectangle of `size` (x by z) at its offset: one mesh, so the
// dashes of a street piece or the stripes of a crossing are one object, not hundreds.
struct Mark {
  Vector3 at;
  float sizeX, sizeZ;
};
std::shared_ptr<Mesh> Marks(const std::vector<Mark>& marks) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Marks";
  for (const Mark& m : marks) {
    const std::shared_ptr<Mesh> quad = MeshFactory::Plane(m.sizeX, m.sizeZ);
    const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
    for (const Vector3& v : quad->vertices) mesh->vertices.push_back(v + m.at);
    mesh->normals.insert(mesh->normals.end(), quad->normals.begin(), quad->normals.end());
    mesh->uv.insert(mesh->uv.end(), quad->uv.begin(), quad->uv.end());
    for (std::uint32_t i : quad->indices) mesh->indices.push_back(base + i);
  }
  mesh->RecalculateBounds();
  return mesh;
}

void Road(Transform& root, const CityLayout& city, const Rect2& r, size_t n) {
  const Palette& c = Colours();
  const float w = r.maxX - r.minX, d = r.maxZ - r.minZ;
  GameObject& road = Piece("Road" + std::to_string(n), root, {(r.minX + r.maxX) * 0.5f, 0.005f, (r.minZ + r.maxZ) * 0.5f});
  Draw(road, MeshFactory::Plane(w, d), {c.asphalt});
  // A dashed centre line along the long side of a street piece.
  if (std::max(w, d) > city.RoadWidth() * 1.5f) {
    const bool alongX = w > d;
    const float len = alongX ? w : d;
    std::vector<Mark> dashes;
    for (float s = -len * 0.5f + 2; s < len * 0.5f - 2; s += 6) {
      dashes.push_back({alongX ? Vector3{s + 1.5f, 0, 0} : Vector3{0, 0, s + 1.5f}, alongX ? 3.0f : 0.18f,
                        alongX ? 0.18f : 3.0f});
    }
    if (!dashes.empty()) {
      Draw(Piece("Dashes", road.GetTransform(), road.GetTransform().Position() + Vector3{0, 0.01f, 0}), Marks(dashes),
           {c.marking});
    }
  }
}

void Sidewalk(Transform& root, const Rect2& r, size_t n) {
  const float w = r.maxX - r.minX, d = r.maxZ - r.minZ;
  GameObject& walk = Piece("Sidewalk" + std::to_string(n), root,
                           {(r.minX + r.maxX) * 0.5f, kCurbHeight * 0.5f, (r.minZ + r.maxZ) * 0.5f});
  Solid(walk, {w, kCurbHeight, d});
  Draw(walk, MeshFactory::Box({w, kCurbHeight, d}), {Colours().pavement});
}

void Crossing(Transform& root, const Rect2& r, size_t n) {
  const float w = r.maxX - r.minX, d = r.maxZ - r.minZ;
  const bool stripesAlongX = w < d;  // stripes run along the traffic
  const float across = stripesAlongX ? d : w;
  GameObject& cross = Piece("Crossing" + std::to_string(n), root, {(r.minX + r.maxX) * 0.5f, 0.008f, (r.minZ + r.maxZ) * 0.5f});
  std::vector<Mark> stripes;
  for (float s = -across * 0.5f + 0.5f; s < across * 0.5f - 0.3f; s += 1.2f) {
    stripes.push_back({stripesAlongX ? Vector3{0, 0, s} : Vector3{s, 0, 0}, stripesAlongX ? w : 0.6f,
                       stripesAlongX ? 0.6f : d});
  }
  if (stripes.empty()) return;
  Draw(Piece("Stripes", cross.GetTransform(), cross.GetTransform().Position() + Vector3{0, 0.004f, 0}), Marks(stripes),
       {Colours().zebra});
}

// The edge of the city: a barrier that holds a bus at any speed, a verge of trees and the
// outskirts' houses (drawn only: nothing reaches them over the barrier).
void Barrier(Transform& root, const Rect2& r, size_t n) {
  const Vector3 size{r.maxX - r.minX, kBarrierHeightM, r.maxZ - r.minZ};
  GameObject& wall = Piece("Barrier" + std::to_string(n), root, {(r.minX + r.maxX) * 0.5f, 0, (r.minZ + r.maxZ) * 0.5f});
  wall.SetLayer(Layers::kBuildings);
  // Tall to physics, so a bus that bounces on the kerb cannot hop over it.
  Solid(wall, {size.x, 4.0f, size.z}, {0, 2.0f, 0});
  Draw(Piece("BarrierFace", wall.GetTransform(), wall.GetTransform().Position() + Vector3{0, size.y * 0.5f, 0}),
       MeshFactory::Box(size), {Colours().barrier});
}

void Outskirt(Transform& root, const BuildingLot& lot, size_t n) {
  const Palette& c = Colours();
  GameObject& house = Piece("Outskirt" + std::to_string(n), root, lot.center);
  const int floors = std::max(1, static_cast<int>(lot.size.y / 3.0f));
  Draw(house, GameMeshes::Building(lot.size.x, lot.size.z, lot.size.y, floors),
       {c.houses[n % c.houses.size()], c.windows, c.tiles});
}

void Verge(Transform& root, const CityLayout& city) {
  const Palette& c = Colours();
  static const std::shared_ptr<Mesh> tree = GameMeshes::Tree(6.0f);
  const Rect2 b = city.Bounds();
  const float out = kBarrierThicknessM + kOutskirtGapM * 0.5f;
  int n = 0;
  auto plant = [&](Vector3 p) {
    Draw(Piece("VergeTree" + std::to_string(n++), root, p), tree, {c.trunk, c.leaves});
  };
  for (float x = b.minX; x <= b.maxX; x += kTreeSpacingM) {
    plant({x, 0, b.minZ - out});
    plant({x, 0, b.maxZ + out});
  }
  for (float z = b.minZ + kTreeSpacingM; z < b.maxZ; z += kTreeSpacingM) {
    plant({b.minX - out, 0, z});
    plant({b.maxX + out, 0, z});
  }
}

void Building(Transform& root, const BuildingLot& lot, size_t n) {
  const Palette& c = Colours();
  GameObject& house = Piece("Building" + std::to_string(n), root, lot.center);
  house.SetLayer(Layers::kBuildings);
  const int floors = std::max(1, static_cast<int>(lot.size.y / 3.2f));
  Draw(house, GameMeshes::Building(lot.size.x, lot.size.z, lot.size.y, floors),
       {c.walls[n % c.walls.size()], c.windows, c.roof});
  Solid(house, lot.size, {0, lot.size.y * 0.5f, 0});
  // Its walls and roof fill the lot's box: what stands behind it need not be drawn.
  house.AddComponent<Occluder>().box = {{0, lot.size.y * 0.5f, 0}, lot.size * 0.5f};
}

void Parks(Transform& root, const CityLayout& city) {
  const Palette& c = Colours();
  const float p = city.Pitch();
  for (int bx = 0; bx + 1 < city.Settings().columns; ++bx) {
    for (int bz = 0; bz + 1 < city.Settings().rows; ++bz) {
      if (!city.IsPark(bx, bz)) continue;
      const Vector3 centre{(static_cast<float>(bx) + 0.5f) * p, kCurbHeight, (static_cast<float>(bz) + 0.5f) * p};
      GameObject& park = Piece("Park", root, centre);
      GameObject& lawn = Piece("Lawn", park.GetTransform(), centre + Vector3{0, 0.005f, 0});
      Draw(lawn, MeshFactory::Plane(1, 1), {c.lawn});
      ForestMaker& forest = park.AddComponent<ForestMaker>();
      forest.m_treeTemplate = TreeTemplate();
      forest.m_amount = 5;
      forest.m_radiusDistance = 3.5f;
      forest.m_ground = lawn;
      // The park's raised lawn: walkers step up onto it like onto a sidewalk.
      GameObject& bed = Piece("ParkBed", park.GetTransform(), {centre.x, kCurbHeight * 0.5f, centre.z});
      const float side = city.Settings().blockSize;
      Solid(bed, {side, kCurbHeight, side});
    }
  }
}

// Where buses halt at the missions' stops: the lane beside the curb, made walkable so the
// passengers can reach the door. It reaches 2 m past the lane's middle, so passengers get to a
// bus that the zone holds anywhere in it (the zone takes a bus that overlaps it by a little: its
// near side may stand 1.5 m past the lane's middle).
// A surface of the navmesh: triangles, three indices each.
struct Surface {
  std::vector<Vector3> vertices;
  std::vector<int> indices;
};

Surface Bays(const CityLayout& city, const MissionCatalogData& missions) {
  Surface source;
  auto addBay = [&](const StreetSpot& s) {
    const Vector3 lane = MissionCatalog::SpotPosition(s, city);
    const Vector3 h = CityLayout::Heading(s.from, s.to);
    const Vector3 right = CityLayout::RightOf(h);
    const float half = city.Settings().laneWidth * 0.5f;
    const Vector3 inner = lane - right * 2.0f, outer = lane + right * (half + 0.1f);
    const Vector3 along = h * kStopBayHalfLengthM;
    const size_t first = source.vertices.size();
    source.vertices.insert(source.vertices.end(), {inner - along, outer - along, outer + along, inner + along});
    for (int i : {0, 1, 2, 0, 2, 3}) source.indices.push_back(static_cast<int>(first) + i);
  };
  for (const MissionPlan& m : missions.missions) {
    addBay(m.stop);
    if (m.parking) addBay(*m.parking);
  }
  return source;
}

// Sidewalks and crossings, where people walk.
Surface Walkable(const CityLayout& city) {
  Surface source;
  const std::vector<float> tris = city.WalkableTriangles();
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    source.vertices.push_back({tris[i], tris[i + 1], tris[i + 2]});
    source.indices.push_back(static_cast<int>(source.indices.size()));
  }
  return source;
}

// The city's walkable surfaces, made once a run: each load of the city and each menu's build
// ahead take them from here.
const Surface& Walks() {
  static const Surface surface = Walkable(City());
  return surface;
}
const Surface& StopBays() {
  static const Surface surface = Bays(City(), Missions());
  return surface;
}

bool navMeshGeometryGathered = false;  // BuildNavMeshAhead has made its input this run

}  // namespace

const CityLayout& City() {
  static const CityLayout city(DataCheck::Load(CityLayout::FileName, [](std::string_view text, std::string& error) {
                                 return CityLayout::ParseSettings(text, CityLayout::FileName, error);
                               }).value_or(CitySettings{}));
  return city;
}

const MissionCatalogData& Missions() {
  static const MissionCatalogData data =
      DataCheck::Load(MissionCatalog::FileName, [](std::string_view text, std::string& error) {
        return MissionCatalog::Parse(text, MissionCatalog::FileName, City(), error);
      }).value_or(MissionCatalogData{});
  return data;
}

void Build(SceneBuild& build) {
  const CityLayout& city = City();
  auto cityRoot = std::make_shared<Handle<GameObject>>();
  build.AddStep([&city, cityRoot] {
    GameObject& root = GameObject::Create("City");
    *cityRoot = root;
    Ground(root.GetTransform(), city);
  }, 0.25f);
  auto roads = std::make_shared<const std::vector<Rect2>>(city.RoadRects());
  AddPieces(build, cityRoot, roads->size(), PieceCost::road,
            [&city, roads](size_t i, Transform& root) { Road(root, city, (*roads)[i], i); });
  auto walks = std::make_shared<const std::vector<Rect2>>(city.SidewalkRects());
  AddPieces(build, cityRoot, walks->size(), PieceCost::sidewalk,
            [walks](size_t i, Transform& root) { Sidewalk(root, (*walks)[i], i); });
  auto crossings = std::make_shared<const std::vector<Rect2>>(city.CrossingRects());
  AddPieces(build, cityRoot, crossings->size(), PieceCost::crossing,
            [crossings](size_t i, Transform& root) { Crossing(root, (*crossings)[i], i); });
  auto barriers = std::make_shared<const std::vector<Rect2>>(city.EdgeBarriers(kBarrierThicknessM));
  AddPieces(build, cityRoot, barriers->size(), PieceCost::barrier,
            [barriers](size_t i, Transform& root) { Barrier(root, (*barriers)[i], i); });
  auto outskirts = std::make_shared<const std::vector<BuildingLot>>(city.OutskirtLots(kOutskirtGapM, kOutskirtDepthM));
  AddPieces(build, cityRoot, outskirts->size(), PieceCost::outskirt,
            [outskirts](size_t i, Transform& root) { Outskirt(root, (*outskirts)[i], i); });
  AddPieces(build, cityRoot, 1, PieceCost::verge, [&city](size_t, Transform& root) { Verge(root, city); });
  auto lots = std::make_shared<const std::vector<BuildingLot>>(city.Buildings());
  AddPieces(build, cityRoot, lots->size(), PieceCost::building,
            [lots](size_t i, Transform& root) { Building(root, (*lots)[i], i); });
  AddPieces(build, cityRoot, 1, PieceCost::parks, [&city](size_t, Transform& root) {
    Parks(root, city);
    GameObject& sun = Piece("Sun", root, {0, 80, 0});
    sun.GetTransform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<Light>();
    GameObject& walkable = Piece("Walkable", root, {});
    NavMeshSource& source = walkable.AddComponent<NavMeshSource>();
    source.vertices = Walks().vertices;
    source.indices = Walks().indices;
    GameObject& bays = Piece("StopBays", root, {});
    NavMeshSource& baySource = bays.AddComponent<NavMeshSource>();
    baySource.area = kBayArea;
    baySource.vertices = StopBays().vertices;
    baySource.indices = StopBays().indices;
  });
  NavMeshSystem::AddBuildSteps(build);
}

// The same triangles the scene's two sources give its build, in the same order (the walkable
// object is made first), so the input is equal and the load takes this mesh.
float BuildNavMeshAheadCost() { return navMeshGeometryGathered ? 0.05f : 0.5f; }

void BuildNavMeshAhead() {
  static const NavMeshBuilder::Input input = [] {
    navMeshGeometryGathered = true;
    NavMeshBuilder builder;
    builder.AddTriangles(Walks().vertices, Walks().indices, true, 0, "the city's walkable surface");
    builder.AddTriangles(StopBays().vertices, StopBays().indices, true, kBayArea, "the stops' bays");
    return builder.GetInput();
  }();
  NavMeshSystem::Get().BuildAhead(input);
}

}  // namespace CityBuilder
