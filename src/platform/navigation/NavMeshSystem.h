// The engine-owned navigation system (Order 300): the navmesh of the running scene, the
// DetourCrowd crowds its agents walk in, and the once-a-frame crowd update, at the end of the
// frame with the frame's game time (nothing moves while the time scale is 0).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Math.h"
#include "platform/Signal.h"
#include "platform/navigation/NavMeshBuilder.h"

class dtCrowd;
class NavMeshAgent;
class NavMeshData;
class Scene;
class SceneBuild;

class NavMeshSystem final : public EngineSystem {
 public:
  struct Settings {
    int maxAgents = 512;             // per crowd [Limit: 1..4096]
    float maxAgentRadiusM = 2.0f;    // larger agents are clamped to it [Limit: > 0]
    // How far from the mesh an agent may stand when it joins, and a destination may lie.
    Vector3 placementExtentsM{1.0f, 2.0f, 1.0f};
    Vector3 destinationExtentsM{4.0f, 4.0f, 4.0f};
    // Far agents (see the note at the end): those farther than farRadiusM from the focus are
    // ticked every farIntervalFrames frames, in farIntervalFrames crowds taking turns.
    float farRadiusM = std::numeric_limits<float>::infinity();  // infinity: every agent is near
    float farHysteresisM = 5.0f;     // an agent goes far beyond radius + this, near within radius
    int farIntervalFrames = 8;       // [Limit: 1..16]
    // Between its crowd's ticks a far agent's object glides on every this many frames, the
    // agents taking turns: each step is a fraction of a pixel out there. [Limit: 1..16]
    int farGlideEveryFrames = 2;
    int maxMigrationsPerFrame = 16;  // near/far moves a frame, each costs a path search
    float maxStepSeconds = 0.25f;    // a longer crowd step is cut to this (a hitch)
    int avoidanceQuality = 1;        // DetourCrowd's avoidance sampling, 0 cheap .. 3 best
    // Steering near agents (see the note at the end): those within closeRadiusM of the focus
    // (or with no focus) sample their way round each other at avoidanceQuality, looking
    // 12 radii round them; those farther out at distantAvoidanceQuality, within
    // distantQueryRadii of their radii (far agents look as far for the walkers they bump).
    float closeRadiusM = 30.0f;       // an agent is distant beyond it plus 3 m
    int distantAvoidanceQuality = 0;  // [Limit: 0..3]
    float distantQueryRadii = 6.0f;   // [Limit: > 0]
    // Each near agent looks for a straighter way to the corner after next every this many
    // frames, the agents taking turns.
    int shortcutEveryFrames = 4;      // [Limit: 1..16]
  };

  NavMeshSystem();
  ~NavMeshSystem() override;
  NavMeshSystem(const NavMeshSystem&) = delete;
  NavMeshSystem& operator=(const NavMeshSystem&) = delete;

  // The running engine's navigation system, made on first use.
  static NavMeshSystem& Get();
  // The running engine's navigation system, or null when nothing has used navigation yet.
  static NavMeshSystem* Current();

  int Order() const override { return 300; }
  void EndFrame() override;
  // One crowd update of `deltaSeconds` (EndFrame calls it with the frame's game time).
  void Update(float deltaSeconds);

  // Replaces the settings; the crowds are remade and every agent rejoins.
  void Configure(const Settings& settings);
  const Settings& GetSettings() const { return settings_; }

  // ---- the mesh ----
  // Makes `mesh` the navmesh of the active scene now (tests and tools; may be null).
  void SetNavMesh(std::shared_ptr<NavMeshData> mesh);
  // Gives the navmesh built for `scene`, a scene still loading; it takes over when the scene
  // activates. AddBuildSteps' last load slice calls this.
  void SetSceneMesh(Scene& scene, std::shared_ptr<NavMeshData> mesh);
  // The navmesh of the active scene, or null.
  const NavMeshData* Mesh();

  // ---- building in a scene load ----
  // Schedules the build of the loading scene's navmesh as slices of its load, with the running
  // engine's navigation system: the first slice gathers the scene's NavMeshSource components
  // and the returned builder's own triangles, then each tile is one slice
  // (NavMeshBuilder::TileCost); the mesh becomes the navmesh when the scene activates. A mesh
  // built before from the same input (FindBuiltMesh) is taken instead, with no tile slices;
  // one being built ahead from it (BuildAhead) is taken over, with slices for the tiles it has
  // left. Then a slice a crowd makes the scene's crowds ahead (MakeCrowdAhead). Add
  // geometry-making slices before calling this. The returned builder takes more triangles
  // until the first slice runs.
  static std::shared_ptr<NavMeshBuilder> AddBuildSteps(SceneBuild& build, NavMeshBuilder::Settings settings = {});

  // ---- built meshes ----
  // A mesh built before from exactly `input`, or null. Loading the same city again takes it
  // instead of building it anew; a city whose streets, props or settings differ in anything
  // builds its own.
  std::shared_ptr<NavMeshData> FindBuiltMesh(const NavMeshBuilder::Input& input);
  // Keeps `mesh`, built from `input`, for FindBuiltMesh; the last kBuiltMeshesKept are kept.
  void KeepBuiltMesh(NavMeshBuilder::Input input, std::shared_ptr<NavMeshData> mesh);
  static constexpr int kBuiltMeshesKept = 4;

  // ---- meshes built ahead ----
  // Starts building, a few tiles a frame behind the running scene, the mesh of `input` that a
  // later load will ask for. Done, the mesh is kept as KeepBuiltMesh keeps it; a load that asks
  // for it sooner takes over the tiles left (TakeBuildAhead). Nothing starts when that input
  // was built or is being built already (a comparison, no copy); a build of another input gives
  // way to it. Each frame without a scene load runs kBuildAheadBudget of it (SceneBuild::AddStep's
  // units), counted in tiles, not in time, so a headless run builds it over the same frames
  // every time.
  void BuildAhead(const NavMeshBuilder::Input& input);
  static constexpr float kBuildAheadBudget = 0.5f;
  // The unfinished build ahead of exactly `input`, handed over (it stops here), or null.
  std::shared_ptr<NavMeshBuilder> TakeBuildAhead(const NavMeshBuilder::Input& input);
  bool IsBuildingAhead() const { return ahead_ != nullptr; }
  // Runs `budget` of the build ahead now; BeginFrame calls it.
  void BuildAheadStep(float budget);
  void BeginFrame() override;

  // ---- crowds made ahead ----
  // Makes one crowd for the mesh given to `scene`, still loading (SetSceneMesh), so the frame
  // it activates finds its crowds made: the near one and, for a first focus, the far ones.
  // AddBuildSteps' load slices call it CrowdsMadeAhead() times. False when `scene` has no
  // mesh waiting or has all it needs. Crowds made ahead and not used go with the next scene.
  bool MakeCrowdAhead(Scene& scene);
  int CrowdsMadeAhead() const { return 1 + settings_.farIntervalFrames; }
  // Frames with no mesh in use (the menus), no load and nothing to build make those crowds
  // earlier still, one a frame, for the newest mesh built: the next load of it takes them here
  // (how many; AddBuildSteps' slices make the rest).
  int TakeStockedCrowds(Scene& scene);

  // ---- far agents ----
  // The point that counts as near (the player's bus); agents farther than the settings'
  // farRadiusM from it are ticked less often. Call it every frame the focus moves.
  void SetFocus(Vector3 point);
  // The same, and sets farRadiusM to `radiusM` without disturbing any agent's walk.
  // [Limit: radiusM > 0; infinity makes every agent near again]
  void SetFocus(Vector3 point, float radiusM);
  // No focus: every agent is near again; far ones move back over the next frames.
  void ClearFocus();
  bool HasFocus() const { return hasFocus_; }

  // ---- inspection ----
  int AgentCount() const;     // agents on the mesh, in every crowd
  int FarAgentCount() const;  // of which in the far crowds
  // The avoidance sampling `agent` steers with now (0 cheap .. 3 best), -1 when it samples
  // none (a far agent, or one off the mesh).
  int AvoidanceQualityOf(const NavMeshAgent& agent) const;
  // Agents waiting for a place: every crowd they may join was full (see the note at the end).
  int WaitingAgentCount() const { return static_cast<int>(waiting_.size()); }
  int RegisteredAgentCount() const { return static_cast<int>(agents_.size()); }
  // Every enabled agent, on the mesh or waiting to join it, in no particular order. Valid
  // until an agent is next enabled, disabled or destroyed.
  const std::vector<NavMeshAgent*>& Agents() const { return agents_; }

  // ---- used by NavMeshAgent ----
  void Register(NavMeshAgent& agent);
  void Unregister(NavMeshAgent& agent);
  bool RequestDestination(NavMeshAgent& agent, Vector3 target);
  void ResetPath(NavMeshAgent& agent);
  bool Warp(NavMeshAgent& agent, Vector3 position);
  void PushParams(NavMeshAgent& agent);
  bool PathPending(const NavMeshAgent& agent) const;
  bool PathPartial(const NavMeshAgent& agent) const;
  float RemainingDistance(const NavMeshAgent& agent) const;
  Vector3 DesiredVelocity(const NavMeshAgent& agent) const;
  Vector3 Velocity(const NavMeshAgent& agent) const;
  Vector3 AgentPosition(const NavMeshAgent& agent) const;

 private:
  struct CrowdFree {
    void operator()(dtCrowd* crowd) const;
  };
  using CrowdPtr = std::unique_ptr<dtCrowd, CrowdFree>;
  // Crowds made before they are needed, for one mesh and the agent limits they were made with.
  struct CrowdsAhead {
    std::vector<CrowdPtr> crowds;
    int maxAgents = 0;
    float maxAgentRadiusM = 0;
  };
  struct Pending {
    Scene* scene;
    std::shared_ptr<NavMeshData> mesh;
    CrowdsAhead ahead;
  };
  struct Built {
    NavMeshBuilder::Input input;
    std::shared_ptr<NavMeshData> mesh;
  };
  // The slices of the tiles `builder` has left, then the one handing its mesh to the scene.
  static void AddTileSteps(SceneBuild& build, std::shared_ptr<NavMeshBuilder> builder);
  static void AddCrowdSteps(SceneBuild& build);
  void SyncScene();
  void Adopt(std::shared_ptr<NavMeshData> mesh, CrowdsAhead ahead);
  dtCrowd* NewCrowd(const NavMeshData& mesh) const;
  bool MadeForTheseLimits(const CrowdsAhead& crowds) const;
  void StockCrowd();
  const Built* FindBuilt(const NavMeshBuilder::Input& input) const;
  void RebuildCrowds();
  dtCrowd* MakeCrowd();
  void AddFarCrowds();
  void MigrateByDistance();
  void SteerByDistance();
  bool Place(NavMeshAgent& agent, Vector3 position, int crowd, bool logFailure);
  // Puts the agent on the mesh at `position`, in the crowd its distance from the focus asks
  // for, else in any with room; with every crowd full it waits. False only when no mesh
  // lies within reach (one error line).
  bool Join(NavMeshAgent& agent, Vector3 position);
  bool HasRoom(int crowd) const { return crowdCounts_[static_cast<size_t>(crowd)] < settings_.maxAgents; }
  void StopWaiting(NavMeshAgent& agent);
  void JoinWaiting();
  void Remove(NavMeshAgent& agent);
  void Migrate(NavMeshAgent& agent, int toCrowd);
  int FilterFor(int areaMask);
  int PickFarCrowd() const;
  void FollowObject(NavMeshAgent& agent);
  void Finish(NavMeshAgent& agent, float deltaSeconds);
  void Extrapolate(NavMeshAgent& agent, float aheadSeconds);
  dtCrowd* CrowdOf(const NavMeshAgent& agent) const;

  Settings settings_;
  std::shared_ptr<NavMeshData> mesh_;
  Scene* meshScene_ = nullptr;  // the scene `mesh_` belongs to
  std::vector<Pending> pending_;
  std::vector<Built> built_;    // newest last
  std::shared_ptr<NavMeshBuilder> ahead_;  // the build ahead, or null
  CrowdsAhead crowdsAhead_;     // made for mesh_, not yet used
  std::shared_ptr<NavMeshData> stockMesh_;  // the built mesh that stock_ was made for
  CrowdsAhead stock_;           // made behind the menus for the next scene that walks it
  ListenerId activatedListener_ = 0;
  std::uint64_t activatedFrame_ = 0;  // the engine frame the last scene activated in

  std::vector<dtCrowd*> crowds_;           // [0] near, then the far buckets
  std::vector<float> farElapsed_;          // game seconds since each crowd's last tick
  std::vector<int> crowdCounts_;           // agents in each crowd
  std::vector<int> filterMasks_;           // area mask of each crowd query filter in use
  std::vector<NavMeshAgent*> agents_;      // every enabled agent, on the mesh or waiting
  std::vector<NavMeshAgent*> waiting_;     // for a place in a crowd, the first to wait first
  bool toldFull_ = false;                  // the crowds were said to be full, once a scene
  bool hasFocus_ = false;
  Vector3 focus_;
  std::uint64_t frame_ = 0;
};

// Far agents. A whole street of pedestrians costs about 2 ms a crowd tick for 500 agents, so
// only those near the focus (the bus) are ticked every frame. With farRadiusM set and a focus
// given, an agent beyond it moves into one of farIntervalFrames far crowds that take turns:
// each is ticked every farIntervalFrames frames with the time gathered since its last tick
// (capped at maxStepSeconds), so the cost of far agents is spread evenly over the frames.
// Between ticks the objects of far agents move on along their velocity, every
// farGlideEveryFrames frames, so they glide in steps too small to see instead of jumping
// (moving a body costs the physics world a re-boxing); an object something else moves (a
// motor) is left to it. Far agents
// only follow their paths: they neither steer round each other nor shorten their paths as
// they go, which no one sees at that distance and which is most of a crowd tick's cost. Moving between
// near and far rebuilds an agent's path (PathPending is true again until its new crowd has
// searched it), so moves are capped per frame and have a hysteresis band. Without a focus,
// or with an infinite radius, far agents move back near at the same capped rate.
//
// Steering. Sampling velocities round the neighbours is most of a near crowd tick. Walkers
// near the bus, where the player looks, sample finely; those farther out still steer round
// each other, with a coarser sampling and a shorter look round them. Which one an agent uses
// is chosen every frame from its distance to the focus, with a 3 m band so it does not
// flicker. Looking for a shortcut along the path (a raycast) is spread over frames.
//
// Waiting agents. Each crowd holds maxAgents. An agent that finds the crowd for its distance
// full joins another with room (the moves above take it where it belongs later); with all of
// them full it waits off the mesh, costing nothing a frame, and joins where it stands when
// an agent leaves (disabled, destroyed, dead) and frees a place, in the order they came.
