/*
 * Feeds the navmesh builder triangles, yard geometry and settings, then checks the mesh, the
 * logged errors and the agents that walk on the result. A build runs either whole, through Build,
 * or as Prepare, BuildTile for each index and TakeResult, and both routes are exercised here. The
 * later tests hand the same work to a scene load, where geometry steps come first, the navmesh
 * steps next and the walkers last. They compare frame counts, mesh pointers and agent counts to
 * tell building from reuse.
 */
#include "platform/navigation/NavMeshBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "TestSupport.h"
#include "platform/navigation/NavTestWorld.h"
#include "platform/Debug.h"
#include "platform/SceneManager.h"
#include "platform/navigation/NavMesh.h"

namespace {

using NavMeshBuild = EngineTest;

// A 60 m square yard with a few walls: four by four tiles of 16 m.
void AddYard(NavMeshSource& source) {
  source.AddFloor({0, 0, 0}, 60, 60);
  // Obstacles are given by centre and full size: this wall spans x -20 to 0 at z = 5 and stands
  // from y 0 to 2.
  source.AddObstacle({-10, 1, 5}, {20, 2, 0.5f});
  source.AddObstacle({12, 1, -8}, {0.5f, 2, 24});
  source.AddObstacle({0, 1, 20}, {6, 2, 6});
}

// The tile size decides the tile counts expected below: 60 m / 16 m is 3.75, so four tiles a side
// and sixteen in the yard.
NavMeshBuilder::Settings YardSettings() {
  NavMeshBuilder::Settings s;
  s.tileSizeM = 16;
  return s;
}

struct BadInput {
  const char* name;
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  int area;
  // A fragment of the expected error, so the rest of the message may change freely.
  const char* says;
};

class RejectedGeometry : public EngineTest, public ::testing::WithParamInterface<BadInput> {};

// Rejection covers the whole call. PartTriangle and IndexPastTheEnd both start with the valid
// triangle 0, 1, 2, yet Build must still find nothing walkable, so a partly added list would fail
// here.
TEST_P(RejectedGeometry, AddsNothingAndNamesTheFault) {
  const BadInput& c = GetParam();
  NavMeshBuilder builder;
  LogCapture log;
  EXPECT_FALSE(builder.AddTriangles(c.vertices, c.indices, true, c.area, "kerb"));
  EXPECT_TRUE(log.ContainsError("kerb")) << "names the geometry";
  EXPECT_TRUE(log.ContainsError(c.says));
  EXPECT_EQ(builder.Build(), nullptr) << "nothing walkable was added";
  EXPECT_TRUE(log.ContainsError("no walkable triangles"));
}

// A flat 4 m square wound so that its normal points up: (0,0,4) x (4,0,4) gives (0,16,0). Its four
// vertices make 0..3 the valid index range in the cases below.
const std::vector<Vector3> kQuad{{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}};
const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Faults, RejectedGeometry,
    ::testing::Values(BadInput{"IndexPastTheEnd", kQuad, {0, 1, 2, 0, 2, 4}, 0, "index 5 is 4, outside 0..3"},
                      BadInput{"NegativeIndex", kQuad, {0, 1, -1}, 0, "index 2 is -1"},
                      BadInput{"PartTriangle", kQuad, {0, 1, 2, 0}, 0, "4 indices"},
                      BadInput{"NotFinite", {{0, 0, 0}, {0, kNaN, 4}, {4, 0, 4}}, {0, 1, 2}, 0, "vertex 1 is not finite"},
                      BadInput{"AreaOutOfRange", kQuad, {0, 1, 2}, 16, "area 16"}),
    [](const auto& info) { return std::string(info.param.name); });

// Bad settings are reported by Prepare, not by the constructor or AddTriangles. Each case spoils
// one field of otherwise default settings, so the name in the log can be tied to that field.
TEST_F(NavMeshBuild, SettingsOutOfRangeAreNamed) {
  struct Case {
    void (*spoil)(NavMeshBuilder::Settings&);
    const char* field;
  };
  const Case cases[] = {
      {[](NavMeshBuilder::Settings& s) { s.cellSizeM = 0; }, "cellSizeM"},
      {[](NavMeshBuilder::Settings& s) { s.agentHeightM = -1; }, "agentHeightM"},
      {[](NavMeshBuilder::Settings& s) { s.agentMaxSlopeDeg = 95; }, "agentMaxSlopeDeg"},
      {[](NavMeshBuilder::Settings& s) { s.tileSizeM = 1; }, "tileSizeM"},
  };
  for (const Case& c : cases) {
    NavMeshBuilder::Settings s;
    c.spoil(s);
    NavMeshBuilder builder(s);
    std::vector<int> tris{0, 1, 2};
    // The geometry has to be accepted first, otherwise Prepare could fail for want of triangles
    // and not because of the setting.
    ASSERT_TRUE(builder.AddTriangles(kQuad, tris));
    LogCapture log;
    EXPECT_FALSE(builder.Prepare()) << c.field;
    EXPECT_TRUE(log.ContainsError(c.field));
  }
}

TEST_F(NavMeshBuild, SteepTrianglesAndObstaclesAreNotWalkable) {
  NavMeshBuilder builder;
  // A 60 degree ramp only.
  const std::vector<Vector3> ramp{{0, 0, 0}, {0, 0, 4}, {2, 3.46f, 4}, {2, 3.46f, 0}};
  // The ramp faces upward, so its slope is what rules it out: it rises 3.46 m over 2 m, and
  // atan(1.73) is about 60 degrees.
  ASSERT_TRUE(builder.AddTriangles(ramp, std::vector<int>{0, 1, 2, 0, 2, 3}));
  // Level ground that would pass the slope test; the false argument marks it as not walkable. Both
  // calls return true, because such triangles are valid input.
  ASSERT_TRUE(builder.AddTriangles(kQuad, std::vector<int>{0, 1, 2, 0, 2, 3}, false));
  LogCapture log;
  EXPECT_EQ(builder.Build(), nullptr);
  EXPECT_TRUE(log.ContainsError("no walkable triangles"));
}

TEST_F(NavMeshBuild, TilesAreStitchedSoPathsCrossThem) {
  GameObject& yard = GameObject::Create("yard");
  NavMeshSource& source = yard.AddComponent<NavMeshSource>();
  AddYard(source);
  NavMeshBuilder builder(YardSettings());
  builder.AddSource(source);
  ASSERT_TRUE(builder.Prepare());
  EXPECT_EQ(builder.TileCount(), 16);
  // Tiles are built one by one between Prepare and TakeResult, the order a sliced load depends on.
  for (int i = 0; i < builder.TileCount(); ++i) builder.BuildTile(i);
  auto mesh = builder.TakeResult();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->TileCount(), 16);
  NavMeshSystem::Get().SetNavMesh(std::move(mesh));
  NavMeshAgent& agent = SpawnAgent({-25, 0, -25});
  // Start and goal lie in opposite corners, about 71 m apart, so the way must run through several
  // 16 m tiles. Tiles that were not joined at their borders would leave the agent short of the
  // goal.
  ASSERT_TRUE(agent.SetDestination({25, 0, 25}));
  Seconds(25);
  EXPECT_LT(Vector3::Distance(agent.GetTransform().Position(), {25, 0, 25}), 0.3f);
}

// A walker's corridor holds every polygon on its way, and finding its next corners walks
// along them: a straight pavement is one polygon a tile, not cut along its length.
TEST_F(NavMeshBuild, AStraightPavementIsOnePolygonATile) {
  GameObject& street = GameObject::Create("street");
  NavMeshSource& source = street.AddComponent<NavMeshSource>();
  source.AddFloor({0, 0, 0}, 64, 3);
  NavMeshBuilder builder(YardSettings());
  builder.AddSource(source);
  auto mesh = builder.Build();
  ASSERT_TRUE(mesh);
  // 64 m of length fills four 16 m tiles and the 3 m width fits in one row, so four polygons in
  // all means one for each tile.
  EXPECT_EQ(mesh->TileCount(), 4);
  EXPECT_EQ(mesh->PolyCount(), 4);
}

TEST_F(NavMeshBuild, ALoadBuiltInSlicesGivesTheSameMeshAsBuildingAtOnce) {
  SceneManager::Register("NavSlicedYard", [](SceneBuild& build) {
    build.AddStep([] { AddYard(GameObject::Create("yard").AddComponent<NavMeshSource>()); });
    // The build steps must follow the step that creates the yard, since they need its geometry,
    // and precede the walker that is to stand on the mesh.
    NavMeshSystem::AddBuildSteps(build, YardSettings());
    build.AddStep([] {
      GameObject& walker = GameObject::Create("walker");
      walker.GetTransform().SetPosition({-20, 0, -20});
      walker.AddComponent<NavMeshAgent>();
    });
  });
  SceneManager::Register("NavBare", [](SceneBuild&) { GameObject::Create("nothing"); });

  // The same geometry at once.
  GameObject& reference = GameObject::Create("reference");
  NavMeshSource& source = reference.AddComponent<NavMeshSource>();
  AddYard(source);
  NavMeshBuilder builder(YardSettings());
  builder.AddSource(source);
  // This mesh is kept aside for comparison and never given to NavMeshSystem, so NavMesh::Exists
  // stays false until the load activates.
  const auto atOnce = builder.Build();
  ASSERT_TRUE(atOnce);

  auto op = SceneManager::LoadSceneAsync("NavSlicedYard");
  int frames = 0;
  while (!op->IsDone()) {
    Frames(1);
    // The cap turns a load that never finishes into a failure instead of an endless loop.
    ASSERT_LT(++frames, 200);
    // Asked again because the frame just run may have activated the scene, and from then on the
    // new mesh is expected to exist.
    if (!op->IsDone()) {
      EXPECT_FALSE(NavMesh::Exists()) << "the old scene keeps its (empty) navigation";
    }
  }
  EXPECT_GE(frames, 5) << "sixteen tiles are not built in one frame";
  ASSERT_TRUE(NavMesh::Exists());
  EXPECT_EQ(NavMesh::Vertices(), atOnce->Vertices());
  EXPECT_EQ(NavMeshSystem::Get().Mesh()->PolyCount(), atOnce->PolyCount());
  EXPECT_EQ(NavMeshSystem::Get().Mesh()->TileCount(), 16);
  NavMeshAgent* walker = GameObject::Find("walker")->GetComponent<NavMeshAgent>();
  EXPECT_TRUE(walker->IsOnNavMesh()) << "the new scene's agents stand on the new mesh";

  ASSERT_TRUE(SceneManager::LoadScene("NavBare"));
  EXPECT_FALSE(NavMesh::Exists()) << "a scene without walkable geometry has no navmesh";
  EXPECT_EQ(NavMeshSystem::Get().AgentCount(), 0);
}


// A mesh is built once per input: loading the same yard again takes the mesh built before at
// once (no tile slices), while a yard with one more wall, or other voxel settings, builds its
// own, and neither disturbs the one kept for the first.
TEST_F(NavMeshBuild, ALoadOfTheSameGeometryReusesItsMeshAndAChangedOneBuildsAnew) {
  auto yard = [](bool extraWall, float cellSizeM) {
    // Captured by value, because the returned function runs during a load, long after the call to
    // yard has ended.
    return [extraWall, cellSizeM](SceneBuild& build) {
      build.AddStep([extraWall] {
        NavMeshSource& source = GameObject::Create("yard").AddComponent<NavMeshSource>();
        AddYard(source);
        if (extraWall) source.AddObstacle({0, 1, -20}, {30, 2, 0.5f});
      });
      NavMeshBuilder::Settings settings = YardSettings();
      settings.cellSizeM = cellSizeM;
      NavMeshSystem::AddBuildSteps(build, settings);
    };
  };
  SceneManager::Register("NavYard", yard(false, 0.25f));
  SceneManager::Register("NavYardWalled", yard(true, 0.25f));
  SceneManager::Register("NavYardCoarse", yard(false, 0.3f));
  // Loads a scene, writes the frames it took to the reference and returns a pointer the caller
  // does not own. Comparing these pointers shows whether a mesh was reused.
  auto load = [this](const char* scene, int& frames) -> const NavMeshData* {
    auto op = SceneManager::LoadSceneAsync(scene);
    frames = 0;
    while (!op->IsDone() && frames < 300) {
      Frames(1);
      ++frames;
    }
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_TRUE(op->IsDone()) << scene;
    return NavMeshSystem::Get().Mesh();
  };
  int built = 0, again = 0, other = 0;
  const NavMeshData* first = load("NavYard", built);
  ASSERT_TRUE(first);
  // Copied now, so that the check after the other loads can show that the kept mesh was not
  // altered.
  const int polys = first->PolyCount();
  const NavMeshData* walled = load("NavYardWalled", other);
  ASSERT_TRUE(walled);
  EXPECT_NE(walled, first) << "one more wall is another mesh";
  EXPECT_NE(walled->PolyCount(), polys);
  EXPECT_GE(other, 5) << "built in slices";
  const NavMeshData* coarse = load("NavYardCoarse", other);
  ASSERT_TRUE(coarse);
  EXPECT_NE(coarse, first) << "other voxel settings are another mesh";
  EXPECT_GE(other, 5);
  EXPECT_EQ(load("NavYard", again), first) << "the same yard again: the mesh built for it";
  EXPECT_LT(again, built) << "and no tiles built";
  EXPECT_EQ(first->PolyCount(), polys);
  // The walled yard's mesh also outlived two other loads, so more than the latest mesh is kept.
  EXPECT_EQ(load("NavYardWalled", other), walled);
}

// A load makes its scene's crowds in slices of its own, for the agent limit in force then; a
// limit changed before the scene activates makes it build its crowds anew with the new one (a
// crowd made for two walkers would turn the third away).
TEST_F(NavMeshBuild, CrowdsMadeDuringALoadAreUsedOnlyWithTheLimitTheyWereMadeFor) {
  struct Case {
    const char* scene;
    int limitWhileLoading;
    int limitAtActivation;
    int onMesh;
    int waiting;
  };
  // Three walkers spawn in each case, so the last two numbers add up to three. Grown: crowds made
  // for 2 must give way to ones for 512, and nobody waits. Shrunk: the limit of 2 at activation
  // counts, leaving one waiting.
  const Case cases[] = {{"NavCrowdYard", 512, 512, 3, 0},
                        {"NavCrowdYardGrown", 2, 512, 3, 0},
                        {"NavCrowdYardShrunk", 512, 2, 2, 1}};
  auto limit = [](int maxAgents) {
    NavMeshSystem::Settings settings;
    settings.maxAgents = maxAgents;
    NavMeshSystem::Get().Configure(settings);
  };
  for (const Case& c : cases) {
    SceneManager::Register(c.scene, [](SceneBuild& build) {
      build.AddStep([] { AddYard(GameObject::Create("yard").AddComponent<NavMeshSource>()); });
      NavMeshSystem::AddBuildSteps(build, YardSettings());
      build.AddStep([] {
        for (int i = 0; i < 3; ++i) {
          GameObject& walker = GameObject::Create("walker");
          walker.GetTransform().SetPosition({-20.0f + 4.0f * static_cast<float>(i), 0, -20});
          walker.AddComponent<NavMeshAgent>();
        }
      });
    });
    limit(c.limitWhileLoading);
    auto op = SceneManager::LoadSceneAsync(c.scene);
    // Stops at 0.9 progress, where the slices have run but the scene is not yet active. Waiting
    // for IsDone would miss the moment in which the limit can still change.
    for (int i = 0; i < 300 && op->Progress() < 0.9f; ++i) Frames(1);
    ASSERT_FALSE(op->IsDone()) << c.scene << ": every slice ran, the scene not yet active";
    // Left out when the limits are equal, so the first case runs with no Configure call between
    // loading and activation.
    if (c.limitAtActivation != c.limitWhileLoading) limit(c.limitAtActivation);
    Frames(2);
    ASSERT_TRUE(op->IsDone()) << c.scene;
    EXPECT_EQ(NavMeshSystem::Get().AgentCount(), c.onMesh) << c.scene;
    EXPECT_EQ(NavMeshSystem::Get().WaitingAgentCount(), c.waiting) << c.scene;
  }
}

}  // namespace
