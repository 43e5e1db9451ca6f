// The city's walking mesh is built behind the menus, so the first mission of a run finds it
// built (or has only the rest to build), and comes out the same as a mesh the load builds
// itself; a city that differs builds its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "content/CityBuilder.h"
#include "content/Scenes.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "platform/Application.h"
#include "platform/AudioListener.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Transform.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/SceneManager.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshSystem.h"

namespace {

struct MissionLoad {
  int menuFrames = 0;       // frames run on the main menu before PLAY
  bool aheadLeft = false;   // the build ahead was still going when the load began
  int loadFrames = 0;       // from the load's start to the mission's activation
  int polys = 0;
  std::vector<Vector3> vertices;
  bool sameAsBuiltAtOnce = false;  // the mesh equals one built at once from the scene's own sources
  std::vector<Vector3> walkers;    // where the mission's walkers stand two seconds after it starts
};

// Each load in an engine of its own, as a fresh run of the game: the main menu for
// `menuFrames` frames (none: straight into the mission), then the first mission, or `scene`.
MissionLoad LoadAfterMenus(int menuFrames, const char* scene = SceneNames::Gameplay) {
  MissionLoad r;
  r.menuFrames = menuFrames;
  auto prefs = PreferenceDatabase::OpenInMemory();
  PreferenceStore::Use(prefs.get());
  Application::Reset();
  AudioListener::SetPause(false);
  {
    Engine engine;
    RegisterScenes(ContentOptions{});
    if (menuFrames > 0) {
      SceneManager::LoadScene(SceneNames::MainMenu);
      for (int i = 0; i < menuFrames; ++i) engine.Tick(1.0f / 60.0f);
    }
    r.aheadLeft = NavMeshSystem::Get().IsBuildingAhead();
    Random::InitState(7);  // the same game from here on, as a run with a seed
    auto op = SceneManager::LoadSceneAsync(scene);
    while (op && !op->IsDone() && r.loadFrames < 3000) {
      engine.Tick(1.0f / 60.0f);
      ++r.loadFrames;
    }
    EXPECT_TRUE(op && op->IsDone()) << scene << " after " << menuFrames << " menu frames";
    if (const NavMeshData* mesh = NavMeshSystem::Get().Mesh()) {
      r.polys = mesh->PolyCount();
      r.vertices = mesh->Vertices();
      NavMeshBuilder atOnce;
      atOnce.AddSources(engine.ActiveScene());
      const std::unique_ptr<NavMeshData> reference = atOnce.Build();
      r.sameAsBuiltAtOnce = reference && reference->Vertices() == r.vertices && reference->PolyCount() == r.polys;
    }
    for (int i = 0; i < 120; ++i) engine.Tick(1.0f / 60.0f);
    for (NavMeshAgent* agent : NavMeshSystem::Get().Agents()) r.walkers.push_back(agent->GetTransform().Position());
    std::sort(r.walkers.begin(), r.walkers.end(), [](Vector3 a, Vector3 b) {
      return a.x != b.x ? a.x < b.x : (a.y != b.y ? a.y < b.y : a.z < b.z);
    });
  }
  PreferenceStore::Use(nullptr);
  return r;
}

TEST(CityNavMeshAhead, TheMenusBuildTheFirstMissionsMeshWhichComesOutTheSameHoweverFarTheyGot) {
  const MissionLoad cold = LoadAfterMenus(0);
  ASSERT_GT(cold.polys, 0);
  EXPECT_TRUE(cold.sameAsBuiltAtOnce);
  // A few frames of the menu: the load takes the tiles left over. Long enough: none are left.
  const MissionLoad partly = LoadAfterMenus(12);
  const MissionLoad done = LoadAfterMenus(900);
  EXPECT_TRUE(partly.aheadLeft) << "twelve frames do not build the whole city";
  EXPECT_FALSE(done.aheadLeft) << "fifteen seconds of menu build it all";
  for (const MissionLoad* load : {&partly, &done}) {
    EXPECT_EQ(load->polys, cold.polys) << load->menuFrames << " menu frames";
    EXPECT_TRUE(load->vertices == cold.vertices) << load->menuFrames << " menu frames";
    EXPECT_TRUE(load->sameAsBuiltAtOnce) << load->menuFrames << " menu frames";
    // The crowd's first focus and the crowds it walks in were made while the mission loaded.
    EXPECT_EQ(load->walkers.size(), cold.walkers.size()) << load->menuFrames << " menu frames";
    EXPECT_TRUE(load->walkers == cold.walkers) << "the same walkers in the same places, " << load->menuFrames
                                                << " menu frames";
  }
  EXPECT_GE(cold.walkers.size(), 20u) << "the mission has its crowd";
  EXPECT_LT(partly.loadFrames, cold.loadFrames) << "the tiles built behind the menu are not built again";
  EXPECT_LT(done.loadFrames + 40, cold.loadFrames) << "with the mesh built the load has no tile slices";
  EXPECT_LE(done.loadFrames, partly.loadFrames);

  // The free drive walks the same city: the menus' mesh serves it too.
  const MissionLoad freeDrive = LoadAfterMenus(900, SceneNames::FreeDrive);
  EXPECT_EQ(freeDrive.polys, cold.polys);
  EXPECT_TRUE(freeDrive.sameAsBuiltAtOnce);
}

// The menus' build is of the city as the embedded files give it; a scene whose walkable
// surface differs in anything (here one plaza more) is another input and builds its own mesh,
// with the city's still kept for the missions.
TEST(CityNavMeshAhead, ACityThatDiffersBuildsItsOwnMesh) {
  SceneManager::Register("CityWithAPlaza", [](SceneBuild& build) {
    build.AddStep([] {
      GameObject::Create("Plaza").AddComponent<NavMeshSource>().AddFloor({0, 0.15f, -300}, 30, 30);
    });
    CityBuilder::Build(build);
  });
  const MissionLoad plain = LoadAfterMenus(0, "CityWithAPlaza");
  const MissionLoad afterMenus = LoadAfterMenus(900, "CityWithAPlaza");
  ASSERT_GT(plain.polys, 0);
  EXPECT_EQ(afterMenus.polys, plain.polys);
  EXPECT_TRUE(afterMenus.vertices == plain.vertices);
  EXPECT_TRUE(afterMenus.sameAsBuiltAtOnce) << "not the menus' mesh of the city without the plaza";
  EXPECT_GT(afterMenus.loadFrames + 10, plain.loadFrames) << "built anew, tile by tile";
  const MissionLoad mission = LoadAfterMenus(900);
  EXPECT_NE(mission.polys, plain.polys);
}

}  // namespace
