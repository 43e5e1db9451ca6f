/*
 * Runs navmesh agents through Detour crowds: crowd 0 holds agents near a focus point and ticks
 * each frame, the others hold distant agents and take turns. Meshes arrive through scene-load
 * slices, a small cache of built meshes or a build done ahead in menu frames, and wait in a
 * pending list until their scene becomes active. Adopting a mesh frees the old crowds, makes new
 * ones and places the registered agents again. Update then syncs the scene, follows objects moved
 * from outside, migrates and steers agents, ticks the crowds and writes the results to the
 * transforms. An agent's crowd and crowd index address its Detour slot, so both change whenever it
 * is removed and placed again.
 */
#include "platform/navigation/NavMeshSystem.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshData.h"

namespace {

// Detour's slow-down near the goal never quite reaches it; this close counts as there.
constexpr float kArriveToleranceM = 0.05f;
// Below this the object is where the system put it; above, something else moved it.
constexpr float kMovedToleranceM = 1e-3f;
// Slower than this the agent keeps its heading (no spinning on the spot).
constexpr float kTurnMinSpeed = 0.1f;
constexpr int kMaxFilters = 16;  // DT_CROWD_MAX_QUERY_FILTER_TYPE
// How far, in its radii, a close agent looks for neighbours, and how far ahead for shortcuts.
constexpr float kCloseQueryRadii = 12.0f;
// Multiplied by an agent's radius to give Detour's path optimisation range: a radius of 0.3 m
// looks 9 m ahead for a straighter way.
constexpr float kShortcutRadii = 30.0f;
// Gap between becoming close and ceasing to be. With a close radius of 30 m an agent turns close
// under 30 m and distant beyond 33 m; in between it keeps what it had, so one walking along the
// border does not flip each frame.
constexpr float kCloseHysteresisM = 3.0f;
constexpr unsigned char kNearFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                                     DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
// Far agents only follow their paths: no one sees them steer round each other out there.
constexpr unsigned char kFarFlags = DT_CROWD_ANTICIPATE_TURNS;

Vector3 FromArray(const float* p) { return {p[0], p[1], p[2]}; }
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The three states in which Detour has accepted a target but has no finished path yet. A failed
// target and no target both count as not pending.
bool IsPending(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Path length from the agent along its corners; `exact` tells whether the end was among them.
float CornerDistance(const dtCrowdAgent& ag, bool& exact) {
  // Sums straight legs from the agent through each corner Detour currently holds. The corner list
  // is short and may stop before the goal.
  float d = 0;
  const float* prev = ag.npos;
  for (int i = 0; i < ag.ncorners; ++i) {
    d += dtVdist(prev, &ag.cornerVerts[i * 3]);
    prev = &ag.cornerVerts[i * 3];
  }
  // Without the end flag on the last corner the rest of the way is unknown, so a straight line to
  // the target stands in for it. Corners with legs of 3 m and 4 m and a target 10 m past the last
  // give 17 m, which can be less than the real walk. With no corners at all the result is the
  // straight distance from the agent.
  exact = ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
  if (!exact) d += dtVdist(prev, ag.targetPos);
  return d;
}

}  // namespace

NavMeshSystem::NavMeshSystem() {
  // Filter 0 includes all 16 areas. FilterFor falls back to index 0 when the table is full, so
  // this entry must stay first.
  filterMasks_.push_back(0xffff);
  activatedListener_ = SceneManager::Activated().AddListener([this](const std::string&) {
    // BeginFrame compares this with the current frame to keep background work out of the frame in
    // which a scene wakes.
    activatedFrame_ = Engine::Current().FrameCount();
    SyncScene();
  });
}

NavMeshSystem::~NavMeshSystem() {
  // The listener captures this object, so it must be gone before the object is. The engine may
  // already be gone at shutdown, hence the check.
  if (Engine::Exists()) SceneManager::Activated().RemoveListener(activatedListener_);
  // Agents can outlive the system. A slot of -1 makes a later Unregister return at once, and a
  // crowd of -1 makes the queries answer without touching a freed crowd.
  for (NavMeshAgent* a : agents_) {
    a->slot_ = -1;
    a->crowd_ = -1;
    a->waiting_ = false;
  }
  for (dtCrowd* c : crowds_) dtFreeCrowd(c);
}

NavMeshSystem& NavMeshSystem::Get() { return Engine::Current().GetOrCreateSystem<NavMeshSystem>(); }

// Unlike Get this never creates the system, and it returns null without an engine, so callers must
// check the result.
NavMeshSystem* NavMeshSystem::Current() {
  return Engine::Exists() ? Engine::Current().FindSystem<NavMeshSystem>() : nullptr;
}

// Brings settings into usable ranges, then makes all crowds anew, because Detour fixes agent count
// and largest radius when a crowd is set up. With a mesh loaded, the agents lose their
// destinations.
void NavMeshSystem::Configure(const Settings& settings) {
  settings_ = settings;
  settings_.maxAgents = std::clamp(settings_.maxAgents, 1, 4096);
  settings_.farIntervalFrames = std::clamp(settings_.farIntervalFrames, 1, 16);
  settings_.avoidanceQuality = std::clamp(settings_.avoidanceQuality, 0, 3);
  settings_.distantAvoidanceQuality = std::clamp(settings_.distantAvoidanceQuality, 0, 3);
  settings_.shortcutEveryFrames = std::clamp(settings_.shortcutEveryFrames, 1, 16);
  settings_.farGlideEveryFrames = std::clamp(settings_.farGlideEveryFrames, 1, 16);
  // Written as a negated comparison so that NaN, which fails any comparison, also gets the
  // fallback.
  if (!(settings_.distantQueryRadii > 0)) settings_.distantQueryRadii = 6.0f;
  if (!(settings_.closeRadiusM >= 0)) settings_.closeRadiusM = 30.0f;
  settings_.maxMigrationsPerFrame = std::max(0, settings_.maxMigrationsPerFrame);
  if (!(settings_.maxAgentRadiusM > 0)) settings_.maxAgentRadiusM = 2.0f;
  if (!(settings_.maxStepSeconds > 0)) settings_.maxStepSeconds = 0.25f;
  RebuildCrowds();
}

// ---------------------------------------------------------------- the mesh

void NavMeshSystem::SetNavMesh(std::shared_ptr<NavMeshData> mesh) {
  // Marks the mesh as belonging to the active scene before adopting it; otherwise the next
  // SyncScene would see a different scene and swap the mesh out.
  meshScene_ = &Engine::Current().ActiveScene();
  Adopt(std::move(mesh), CrowdsAhead{});
}

void NavMeshSystem::SetSceneMesh(Scene& scene, std::shared_ptr<NavMeshData> mesh) {
  if (&scene == &Engine::Current().ActiveScene()) {
    SetNavMesh(std::move(mesh));
    return;
  }
  // Keeps one pending entry per scene: a second mesh replaces the first together with any crowds
  // made ahead for it. A null mesh is stored too and means the scene has none.
  std::erase_if(pending_, [&scene](const Pending& p) { return p.scene == &scene; });
  pending_.push_back({&scene, std::move(mesh), {}});
}

const NavMeshData* NavMeshSystem::Mesh() {
  SyncScene();
  return mesh_.get();
}

// A scene's mesh takes over when the scene does: agents waking in the new scene ask first,
// and the activation signal catches scenes that have none.
void NavMeshSystem::SyncScene() {
  Scene* active = &Engine::Current().ActiveScene();
  if (active == meshScene_) return;
  // Set before Adopt, which places agents again. When no pending entry matches, next stays null
  // and the old scene's mesh is dropped.
  meshScene_ = active;
  std::shared_ptr<NavMeshData> next;
  CrowdsAhead ahead;
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->scene == active) {
      next = std::move(it->mesh);
      ahead = std::move(it->ahead);
      pending_.erase(it);
      break;
    }
  }
  Adopt(std::move(next), std::move(ahead));
}

void NavMeshSystem::Adopt(std::shared_ptr<NavMeshData> mesh, CrowdsAhead ahead) {
  // The crowds point into the old mesh: they go first.
  for (NavMeshAgent* a : agents_) a->crowd_ = -1;
  for (dtCrowd* c : crowds_) dtFreeCrowd(c);
  // Cleared here because RebuildCrowds also frees what the list holds; leaving the pointers would
  // free them twice.
  crowds_.clear();
  crowdsAhead_ = std::move(ahead);
  mesh_ = std::move(mesh);
  RebuildCrowds();
}

const NavMeshSystem::Built* NavMeshSystem::FindBuilt(const NavMeshBuilder::Input& input) const {
  for (const Built& b : built_) {
    if (b.input == input) return &b;
  }
  return nullptr;
}

// Unlike FindBuilt this counts as a use. The list runs from least to most recently used: with A,
// B, C held, a hit on A moves it to the end and gives B, C, A, so B is the next to be dropped.
std::shared_ptr<NavMeshData> NavMeshSystem::FindBuiltMesh(const NavMeshBuilder::Input& input) {
  for (auto it = built_.begin(); it != built_.end(); ++it) {
    if (it->input == input) {
      std::rotate(it, it + 1, built_.end());  // the latest used is kept longest
      return built_.back().mesh;
    }
  }
  return nullptr;
}

void NavMeshSystem::KeepBuiltMesh(NavMeshBuilder::Input input, std::shared_ptr<NavMeshData> mesh) {
  if (!mesh) return;
  // Removes an entry with equal input first, so a rebuilt mesh neither appears twice nor pushes
  // another one out. When the list is still full the front entry goes, the one used longest ago.
  // Scenes that share the dropped mesh keep it alive through their own pointer.
  std::erase_if(built_, [&input](const Built& b) { return b.input == input; });
  if (static_cast<int>(built_.size()) >= kBuiltMeshesKept) built_.erase(built_.begin());
  built_.push_back({std::move(input), std::move(mesh)});
}

// ---------------------------------------------------------------- built ahead

void NavMeshSystem::BuildAhead(const NavMeshBuilder::Input& input) {
  // Nothing to do when the mesh is kept already or the same build is under way. A different build
  // under way is given up in favour of the new one.
  if (FindBuilt(input) || (ahead_ && ahead_->GetInput() == input)) return;
  ahead_ = std::make_shared<NavMeshBuilder>(input);
}

// Hands a matching build over to a load, with the tiles finished so far still in it. On a mismatch
// the build stays where it is. If its grid cannot be fixed the builder is dropped and null
// returned, and the load then tries with its own builder.
std::shared_ptr<NavMeshBuilder> NavMeshSystem::TakeBuildAhead(const NavMeshBuilder::Input& input) {
  if (!ahead_ || !(ahead_->GetInput() == input)) return nullptr;
  std::shared_ptr<NavMeshBuilder> taken = std::move(ahead_);
  if (!taken->IsPrepared() && !taken->Prepare()) return nullptr;
  return taken;
}

// A built tile has given its triangle list up, so only the tiles left get a slice.
void NavMeshSystem::AddTileSteps(SceneBuild& build, std::shared_ptr<NavMeshBuilder> builder) {
  // Each lambda holds a shared pointer to the builder, which keeps it alive until the last slice
  // has run. The slices can therefore outlast the function that scheduled them.
  for (int i = 0; i < builder->TileCount(); ++i) {
    if (!builder->IsTileLeft(i)) continue;
    build.AddStep([builder, i] { builder->BuildTile(i); }, builder->TileCost(i));
  }
  SceneBuild* slices = &build;  // the load keeps its SceneBuild until every slice has run
  build.AddStep(
      [builder, slices] {
        // Must run after the tile slices, since it takes the finished mesh out of the builder. The
        // input moves to the cache with a shared copy of the mesh, then the scene gets the mesh.
        // Crowd slices come last because they look for the scene's pending entry, which
        // SetSceneMesh creates.
        std::shared_ptr<NavMeshData> mesh = builder->TakeResult();
        NavMeshSystem& nav = NavMeshSystem::Get();
        nav.KeepBuiltMesh(builder->TakeInput(), mesh);
        nav.SetSceneMesh(slices->GetScene(), std::move(mesh));
        AddCrowdSteps(*slices);
      },
      0.01f);
}

// Making a crowd of 512 agents takes about half a millisecond; the scene's first frame would
// otherwise make them all (the near one as it activates, the far ones at its first focus).
// Those the menus made already (TakeStockedCrowds) need no slice.
void NavMeshSystem::AddCrowdSteps(SceneBuild& build) {
  SceneBuild* slices = &build;
  NavMeshSystem& nav = NavMeshSystem::Get();
  // Starts counting at the number of crowds taken from stock: with 5 wanted and 2 in stock, 3
  // slices are added. Each slice makes one crowd and does nothing if the scene has no pending mesh
  // by then.
  for (int i = nav.TakeStockedCrowds(build.GetScene()); i < nav.CrowdsMadeAhead(); ++i) {
    build.AddStep([slices] { NavMeshSystem::Get().MakeCrowdAhead(slices->GetScene()); }, 0.3f);
  }
}

// Schedules one slice that reads the scene's sources when it runs, not now, and then takes the
// cheapest way: a kept mesh with equal input, a build already begun ahead, or a new build whose
// tiles become further slices. The returned builder is the one that gathers the sources; in the
// first two cases the mesh does not come from it.
std::shared_ptr<NavMeshBuilder> NavMeshSystem::AddBuildSteps(SceneBuild& build, NavMeshBuilder::Settings settings) {
  auto builder = std::make_shared<NavMeshBuilder>(settings);
  SceneBuild* slices = &build;  // the load keeps its SceneBuild until every slice has run
  build.AddStep(
      [builder, slices] {
        Scene& scene = slices->GetScene();
        builder->AddSources(scene);
        NavMeshSystem& nav = NavMeshSystem::Get();
        if (std::shared_ptr<NavMeshData> built = nav.FindBuiltMesh(builder->GetInput())) {
          nav.SetSceneMesh(scene, std::move(built));
          AddCrowdSteps(*slices);
          return;
        }
        if (std::shared_ptr<NavMeshBuilder> ahead = nav.TakeBuildAhead(builder->GetInput())) {
          AddTileSteps(*slices, std::move(ahead));
          return;
        }
        if (!builder->Prepare()) {
          // Records explicitly that the scene has no mesh, replacing an earlier pending one.
          nav.SetSceneMesh(scene, nullptr);
          return;
        }
        AddTileSteps(*slices, builder);
      },
      0.25f);
  return builder;
}

void NavMeshSystem::BeginFrame() {
  // A load's own frames are full, and so is the frame its scene wakes in; the build waits (or
  // the load takes it over).
  Engine& engine = Engine::Current();
  if (engine.Scenes().IsLoading() || engine.FrameCount() == activatedFrame_) return;
  if (ahead_) {
    BuildAheadStep(kBuildAheadBudget);
  } else if (!mesh_ && !built_.empty()) {
    // Reached only while no mesh is active and no build is left to do, with at least one kept
    // mesh. Adds at most one crowd a frame.
    StockCrowd();
  }
}

void NavMeshSystem::BuildAheadStep(float budget) {
  if (!ahead_) return;
  if (!ahead_->IsPrepared()) {
    // Fixing the tile grid is a frame's share of its own. A city it fails for has no mesh;
    // its load says why again.
    if (!ahead_->Prepare()) ahead_.reset();
    // Ends the frame's share here even on success; the first tiles are built on the next call.
    return;
  }
  if (!ahead_->BuildTiles(budget)) return;
  // Moving the builder out empties the ahead slot, so BuildAhead can start another. The input is
  // copied into the cache and the builder is freed on return.
  std::shared_ptr<NavMeshBuilder> done = std::move(ahead_);
  KeepBuiltMesh(done->GetInput(), done->TakeResult());
}

// ---------------------------------------------------------------- crowds

void NavMeshSystem::CrowdFree::operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }

// Returns null on failure, after freeing a crowd that was allocated but not set up. The caller
// owns the result and must release it with dtFreeCrowd.
dtCrowd* NavMeshSystem::NewCrowd(const NavMeshData& mesh) const {
  dtCrowd* crowd = dtAllocCrowd();
  if (!crowd || !crowd->init(settings_.maxAgents, settings_.maxAgentRadiusM, mesh.Detour())) {
    dtFreeCrowd(crowd);
    return nullptr;
  }
  return crowd;
}

bool NavMeshSystem::MadeForTheseLimits(const CrowdsAhead& crowds) const {
  return crowds.maxAgents == settings_.maxAgents && crowds.maxAgentRadiusM == settings_.maxAgentRadiusM;
}

// About half a millisecond, in a menu frame that does little else.
void NavMeshSystem::StockCrowd() {
  // The most recently used mesh is taken as the one to make crowds for. If that mesh or the limits
  // change, the stock is replaced first and the mesh pointer second, so the old crowds are freed
  // while their mesh is still held.
  const std::shared_ptr<NavMeshData>& mesh = built_.back().mesh;
  if (stockMesh_ != mesh || !MadeForTheseLimits(stock_)) {
    stock_ = CrowdsAhead{{}, settings_.maxAgents, settings_.maxAgentRadiusM};
    stockMesh_ = mesh;
  }
  if (static_cast<int>(stock_.crowds.size()) >= CrowdsMadeAhead()) return;
  if (dtCrowd* crowd = NewCrowd(*mesh)) stock_.crowds.emplace_back(crowd);
}

int NavMeshSystem::TakeStockedCrowds(Scene& scene) {
  for (Pending& p : pending_) {
    if (p.scene != &scene) continue;
    // The stock fits only if it was made on this very mesh object and for the current limits.
    // Crowds already made for the scene are left alone. Zero tells AddCrowdSteps to schedule a
    // slice for each crowd.
    if (!p.mesh || p.mesh != stockMesh_ || !MadeForTheseLimits(stock_) || !p.ahead.crowds.empty()) return 0;
    p.ahead = std::move(stock_);
    stock_ = CrowdsAhead{};
    stockMesh_.reset();
    return static_cast<int>(p.ahead.crowds.size());
  }
  return 0;
}

// Adds one crowd to the pending entry of the scene. False means the entry is absent, has no mesh,
// has enough crowds already or the crowd could not be made; MakeCrowd then makes the crowd when
// the scene takes over.
bool NavMeshSystem::MakeCrowdAhead(Scene& scene) {
  for (Pending& p : pending_) {
    if (p.scene != &scene) continue;
    if (!p.mesh || static_cast<int>(p.ahead.crowds.size()) >= CrowdsMadeAhead()) return false;
    if (!MadeForTheseLimits(p.ahead)) {
      p.ahead = CrowdsAhead{{}, settings_.maxAgents, settings_.maxAgentRadiusM};
    }
    dtCrowd* crowd = NewCrowd(*p.mesh);
    if (!crowd) return false;
    p.ahead.crowds.emplace_back(crowd);
    return true;
  }
  return false;
}

dtCrowd* NavMeshSystem::MakeCrowd() {
  // One made while the scene loaded, when it was made for these limits (and so this mesh).
  dtCrowd* crowd = nullptr;
  if (MadeForTheseLimits(crowdsAhead_) && !crowdsAhead_.crowds.empty()) {
    // Ownership passes from the smart pointer to the plain pointers in the crowd list, which are
    // freed by hand. Leaving the pointer owned here would free a crowd still in use.
    crowd = crowdsAhead_.crowds.back().release();
    crowdsAhead_.crowds.pop_back();
  } else {
    crowd = NewCrowd(*mesh_);
  }
  if (!crowd) {
    Debug::LogError("navigation: DetourCrowd could not be set up for " + std::to_string(settings_.maxAgents) +
                    " agents");
    return nullptr;
  }
  // Avoidance samplings from cheap to fine; agents use settings_.avoidanceQuality.
  dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
  // The same struct is changed step by step, so each preset inherits from the one before. In
  // divisions, rings and depth they come to 5/2/1, 5/2/2, 7/2/3 and 7/3/3. The four indices match
  // the 0 to 3 range that Configure enforces.
  p.velBias = 0.5f;
  p.adaptiveDivs = 5;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 1;
  crowd->setObstacleAvoidanceParams(0, &p);
  p.adaptiveDepth = 2;
  crowd->setObstacleAvoidanceParams(1, &p);
  p.adaptiveDivs = 7;
  p.adaptiveDepth = 3;
  crowd->setObstacleAvoidanceParams(2, &p);
  p.adaptiveRings = 3;
  crowd->setObstacleAvoidanceParams(3, &p);
  // A new crowd gets the masks seen so far at the same indices, so a filter index means the same
  // in each crowd and stays valid when an agent migrates.
  for (size_t f = 0; f < filterMasks_.size(); ++f) {
    crowd->getEditableFilter(static_cast<int>(f))->setIncludeFlags(static_cast<unsigned short>(filterMasks_[f]));
  }
  return crowd;
}

// Starts from nothing: agents leave their old slots and the waiting list, and the three per-crowd
// lists are emptied together because they share indices. Without a mesh it stops there. Otherwise
// the near crowd goes in first, as index 0 means near throughout, and the agents join from where
// their objects stand, without a destination.
void NavMeshSystem::RebuildCrowds() {
  for (NavMeshAgent* a : agents_) {
    a->crowd_ = -1;
    a->waiting_ = false;
  }
  waiting_.clear();
  toldFull_ = false;
  for (dtCrowd* c : crowds_) dtFreeCrowd(c);
  crowds_.clear();
  crowdCounts_.clear();
  farElapsed_.clear();
  if (!mesh_) return;
  dtCrowd* nearCrowd = MakeCrowd();
  if (!nearCrowd) return;
  crowds_.push_back(nearCrowd);
  crowdCounts_.push_back(0);
  farElapsed_.push_back(0.0f);
  if (std::isfinite(settings_.farRadiusM)) AddFarCrowds();
  for (NavMeshAgent* a : agents_) {
    a->hasDestination_ = false;
    a->arrived_ = false;
    Join(*a, a->GetTransform().Position());
  }
}

// The far crowds join the near one without touching it, so a focus radius given mid-scene
// leaves every walk as it was.
void NavMeshSystem::AddFarCrowds() {
  // Does nothing unless exactly the near crowd exists, so repeated calls from SetFocus add no
  // more. If a crowd cannot be made the ones so far are used, as Update takes its turn count from
  // the list's size.
  if (crowds_.size() != 1) return;
  for (int i = 0; i < settings_.farIntervalFrames; ++i) {
    dtCrowd* crowd = MakeCrowd();
    if (!crowd) break;
    crowds_.push_back(crowd);
    crowdCounts_.push_back(0);
    farElapsed_.push_back(0.0f);
  }
}

// ---------------------------------------------------------------- agents

void NavMeshSystem::Register(NavMeshAgent& agent) {
  assert(agent.slot_ < 0 && "an agent registers once");
  // The agent is in the list before SyncScene runs, so if that call adopts a mesh it places this
  // agent too, and the check after it avoids a second join.
  agent.slot_ = static_cast<int>(agents_.size());
  agent.system_ = this;
  agents_.push_back(&agent);
  agent.hasDestination_ = false;
  agent.arrived_ = false;
  SyncScene();  // may already have placed it, with every other agent
  if (agent.crowd_ >= 0) return;
  if (crowds_.empty()) {
    Debug::LogError("NavMeshAgent on '" + agent.GetGameObject().Name() + "': the scene has no navmesh");
    return;
  }
  Join(agent, agent.GetTransform().Position());
}

// Leaves the crowd and the waiting list before giving up the slot. A second call does nothing.
void NavMeshSystem::Unregister(NavMeshAgent& agent) {
  if (agent.slot_ < 0) return;
  StopWaiting(agent);
  Remove(agent);
  const int slot = agent.slot_;
  // Fills the gap with the last agent, so removal is constant time but the order changes. For the
  // last agent itself both assignments hit the same object, which is why its slot is set to -1
  // only afterwards.
  agents_[static_cast<size_t>(slot)] = agents_.back();
  agents_[static_cast<size_t>(slot)]->slot_ = slot;
  agents_.pop_back();
  agent.slot_ = -1;
  agent.hasDestination_ = false;
}

int NavMeshSystem::FilterFor(int areaMask) {
  // Reduces the mask to the 16 area bits, so -1 and 0xffff both give filter 0. Agents with equal
  // masks share a filter, and entries are never removed, which keeps indices already handed out
  // valid.
  const int mask = areaMask & 0xffff;
  for (size_t i = 0; i < filterMasks_.size(); ++i) {
    if (filterMasks_[i] == mask) return static_cast<int>(i);
  }
  if (static_cast<int>(filterMasks_.size()) >= kMaxFilters) {
    Debug::LogError("navigation: more than 16 different area masks; using every area");
    return 0;
  }
  filterMasks_.push_back(mask);
  const int index = static_cast<int>(filterMasks_.size()) - 1;
  for (dtCrowd* c : crowds_) c->getEditableFilter(index)->setIncludeFlags(static_cast<unsigned short>(mask));
  return index;
}

// Puts an agent that is in no crowd into the given one, at the nearest mesh point its area mask
// allows. On failure the agent stays in no crowd and nothing but the optional log tells why, so
// callers that remove an agent first must handle false.
bool NavMeshSystem::Place(NavMeshAgent& agent, Vector3 position, int crowd, bool logFailure) {
  assert(agent.crowd_ < 0 && crowd >= 0 && crowd < static_cast<int>(crowds_.size()));
  dtCrowdAgentParams params{};
  // The crowd was set up for this largest radius, so a bigger agent is treated as having it.
  params.radius = std::min(agent.radius_, settings_.maxAgentRadiusM);
  params.height = agent.height_;
  params.maxAcceleration = agent.acceleration_;
  params.maxSpeed = agent.speed_;
  params.collisionQueryRange = params.radius * (crowd == 0 ? kCloseQueryRadii : settings_.distantQueryRadii);
  params.pathOptimizationRange = params.radius * kShortcutRadii;
  params.separationWeight = 2.0f;
  params.updateFlags = crowd == 0 ? kNearFlags : kFarFlags;
  params.obstacleAvoidanceType = static_cast<unsigned char>(settings_.avoidanceQuality);
  params.queryFilterType = static_cast<unsigned char>(FilterFor(agent.areaMask_));
  params.userData = &agent;

  dtCrowd* c = crowds_[static_cast<size_t>(crowd)];
  const float center[3] = {position.x, position.y, position.z};
  const float extents[3] = {settings_.placementExtentsM.x, settings_.placementExtentsM.y, settings_.placementExtentsM.z};
  dtPolyRef ref = 0;
  float nearest[3];
  if (!Finite(position) ||
      dtStatusFailed(mesh_->Query()->findNearestPoly(center, extents, c->getFilter(params.queryFilterType), &ref,
                                                     nearest)) ||
      !ref) {
    if (logFailure) {
      Debug::LogError("NavMeshAgent on '" + agent.GetGameObject().Name() + "': no navmesh within reach of (" +
                      std::to_string(position.x) + ", " + std::to_string(position.y) + ", " +
                      std::to_string(position.z) + ")");
    }
    return false;
  }
  const int index = c->addAgent(nearest, &params);
  if (index < 0) {
    if (logFailure) {
      Debug::LogError("NavMeshAgent on '" + agent.GetGameObject().Name() + "': the crowd is full (" +
                      std::to_string(settings_.maxAgents) + " agents)");
    }
    return false;
  }
  agent.crowd_ = crowd;
  agent.crowdIndex_ = index;
  agent.close_ = true;  // the next frame's steering pass sorts it
  ++crowdCounts_[static_cast<size_t>(crowd)];
  const Vector3 placed = FromArray(nearest);
  if (agent.updatePosition_) agent.GetTransform().SetPosition(placed);
  // Remembers where the object stood, as the reference FollowObject and Extrapolate use to tell
  // whether something else has moved it.
  agent.written_ = agent.updatePosition_ ? placed : agent.GetTransform().Position();
  return true;
}

// Picks a crowd by horizontal distance from the focus: beyond the far radius the emptiest far
// crowd, otherwise the near one. If that is full the first crowd with room serves, and later
// migration sorts it out. True also covers an agent that was put on the waiting list.
bool NavMeshSystem::Join(NavMeshAgent& agent, Vector3 position) {
  assert(agent.crowd_ < 0 && !agent.waiting_ && !crowds_.empty());
  int want = 0;
  if (crowds_.size() > 1 && hasFocus_ && std::isfinite(settings_.farRadiusM)) {
    const float dx = position.x - focus_.x, dz = position.z - focus_.z;
    if (dx * dx + dz * dz > settings_.farRadiusM * settings_.farRadiusM) want = PickFarCrowd();
  }
  int crowd = -1;
  if (HasRoom(want)) {
    crowd = want;
  } else {
    for (int c = 0; c < static_cast<int>(crowds_.size()) && crowd < 0; ++c) {
      if (HasRoom(c)) crowd = c;
    }
  }
  if (crowd >= 0) return Place(agent, position, crowd, true);
  if (!toldFull_) {
    Debug::Log("navigation: every crowd is full (" + std::to_string(settings_.maxAgents) +
               " agents each); further agents wait for a place");
    toldFull_ = true;
  }
  agent.waiting_ = true;
  waiting_.push_back(&agent);
  return true;
}

void NavMeshSystem::StopWaiting(NavMeshAgent& agent) {
  if (!agent.waiting_) return;
  agent.waiting_ = false;
  std::erase(waiting_, &agent);
}

// Places freed since the last frame go to the agents that have waited longest.
void NavMeshSystem::JoinWaiting() {
  if (waiting_.empty()) return;
  const int capacity = settings_.maxAgents * static_cast<int>(crowds_.size());
  // Takes no more agents than there are free places. With 5 crowds of 512 and 2555 agents placed,
  // 5 of 10 waiting agents join and the rest keep their order.
  const int room = std::min(capacity - AgentCount(), static_cast<int>(waiting_.size()));
  if (room <= 0) return;
  // Copied out first because Join can append to the waiting list. The flag is cleared before each
  // Join, which asserts that the agent is not waiting.
  std::vector<NavMeshAgent*> joining(waiting_.begin(), waiting_.begin() + room);
  waiting_.erase(waiting_.begin(), waiting_.begin() + room);
  for (NavMeshAgent* a : joining) {
    a->waiting_ = false;
    Join(*a, a->GetTransform().Position());
  }
}

void NavMeshSystem::Remove(NavMeshAgent& agent) {
  if (agent.crowd_ < 0) return;
  crowds_[static_cast<size_t>(agent.crowd_)]->removeAgent(agent.crowdIndex_);
  --crowdCounts_[static_cast<size_t>(agent.crowd_)];
  agent.crowd_ = -1;
  agent.crowdIndex_ = -1;
}

dtCrowd* NavMeshSystem::CrowdOf(const NavMeshAgent& agent) const {
  return agent.crowd_ >= 0 ? crowds_[static_cast<size_t>(agent.crowd_)] : nullptr;
}

// Moves the target to the nearest point on an area this agent may walk, using its own filter.
// False leaves the earlier destination fields as they were. Success means only that a path was
// asked for; PathPending tells when it is ready.
bool NavMeshSystem::RequestDestination(NavMeshAgent& agent, Vector3 target) {
  dtCrowd* c = CrowdOf(agent);
  if (!c || !Finite(target)) return false;
  const dtCrowdAgent* ag = c->getAgent(agent.crowdIndex_);
  const float center[3] = {target.x, target.y, target.z};
  const float extents[3] = {settings_.destinationExtentsM.x, settings_.destinationExtentsM.y,
                            settings_.destinationExtentsM.z};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(mesh_->Query()->findNearestPoly(center, extents, c->getFilter(ag->params.queryFilterType), &ref,
                                                     nearest)) ||
      !ref) {
    return false;
  }
  if (!c->requestMoveTarget(agent.crowdIndex_, ref, nearest)) return false;
  agent.destination_ = FromArray(nearest);
  agent.hasDestination_ = true;
  agent.arrived_ = false;
  return true;
}

void NavMeshSystem::ResetPath(NavMeshAgent& agent) {
  if (dtCrowd* c = CrowdOf(agent)) {
    c->resetMoveTarget(agent.crowdIndex_);
    // resetMoveTarget leaves the old corners in place, so they are emptied by hand.
    c->getEditableAgent(agent.crowdIndex_)->ncorners = 0;
  }
  agent.hasDestination_ = false;
  agent.arrived_ = false;
}

bool NavMeshSystem::Warp(NavMeshAgent& agent, Vector3 position) {
  if (agent.slot_ < 0 || crowds_.empty()) return false;
  agent.hasDestination_ = false;
  agent.arrived_ = false;
  if (agent.waiting_) {
    // Still waiting, now somewhere else: it joins there.
    if (agent.updatePosition_ && Finite(position)) agent.GetTransform().SetPosition(position);
    return false;
  }
  // Stays in the same crowd, or uses the near one if it was in none. Removing it first frees the
  // place it needs. The destination is gone even when the new position is off the mesh.
  const int crowd = std::max(0, agent.crowd_);
  Remove(agent);
  return Place(agent, position, crowd, true);
}

void NavMeshSystem::PushParams(NavMeshAgent& agent) {
  dtCrowd* c = CrowdOf(agent);
  if (!c) return;
  // Starts from a copy of the current parameters so that fields set elsewhere, such as the update
  // flags and avoidance type, survive.
  dtCrowdAgentParams params = c->getAgent(agent.crowdIndex_)->params;
  params.radius = std::min(agent.radius_, settings_.maxAgentRadiusM);
  params.height = agent.height_;
  params.maxAcceleration = agent.acceleration_;
  params.maxSpeed = agent.speed_;
  params.collisionQueryRange =
      params.radius * (agent.crowd_ == 0 && agent.close_ ? kCloseQueryRadii : settings_.distantQueryRadii);
  params.pathOptimizationRange = params.radius * kShortcutRadii;
  params.queryFilterType = static_cast<unsigned char>(FilterFor(agent.areaMask_));
  c->updateAgentParameters(agent.crowdIndex_, &params);
}

bool NavMeshSystem::PathPending(const NavMeshAgent& agent) const {
  const dtCrowd* c = CrowdOf(agent);
  if (!c || !agent.hasDestination_ || agent.arrived_) return false;
  return IsPending(const_cast<dtCrowd*>(c)->getAgent(agent.crowdIndex_)->targetState);
}

bool NavMeshSystem::PathPartial(const NavMeshAgent& agent) const {
  const dtCrowd* c = CrowdOf(agent);
  if (!c || !agent.hasDestination_) return false;
  return const_cast<dtCrowd*>(c)->getAgent(agent.crowdIndex_)->partial;
}

// Gives 0 without a destination and infinity while the path is not ready or the agent is in no
// crowd. After arrival the corners have been emptied, so the straight distance to the destination
// is used.
float NavMeshSystem::RemainingDistance(const NavMeshAgent& agent) const {
  constexpr float kUnknown = std::numeric_limits<float>::infinity();
  if (!agent.hasDestination_) return 0;
  const dtCrowd* c = CrowdOf(agent);
  if (!c) return kUnknown;
  const dtCrowdAgent& ag = *const_cast<dtCrowd*>(c)->getAgent(agent.crowdIndex_);
  if (agent.arrived_) return Vector3::Distance(FromArray(ag.npos), agent.destination_);
  if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return kUnknown;
  bool exact = false;
  return CornerDistance(ag, exact);
}

Vector3 NavMeshSystem::DesiredVelocity(const NavMeshAgent& agent) const {
  const dtCrowd* c = CrowdOf(agent);
  return c ? FromArray(const_cast<dtCrowd*>(c)->getAgent(agent.crowdIndex_)->nvel) : Vector3::Zero();
}

Vector3 NavMeshSystem::Velocity(const NavMeshAgent& agent) const {
  const dtCrowd* c = CrowdOf(agent);
  return c ? FromArray(const_cast<dtCrowd*>(c)->getAgent(agent.crowdIndex_)->vel) : Vector3::Zero();
}

Vector3 NavMeshSystem::AgentPosition(const NavMeshAgent& agent) const {
  const dtCrowd* c = CrowdOf(agent);
  return c ? FromArray(const_cast<dtCrowd*>(c)->getAgent(agent.crowdIndex_)->npos) : agent.GetTransform().Position();
}

// ---------------------------------------------------------------- far agents

void NavMeshSystem::SetFocus(Vector3 point) {
  if (!Finite(point)) return;
  focus_ = point;
  hasFocus_ = true;
}

void NavMeshSystem::SetFocus(Vector3 point, float radiusM) {
  // An infinite radius is accepted and brings everyone near again. The radius is kept even if the
  // point is then refused as not finite.
  if (radiusM > 0) {  // NaN and non-positive radii keep the old one
    settings_.farRadiusM = radiusM;
    if (std::isfinite(radiusM)) AddFarCrowds();
  }
  SetFocus(point);
}

void NavMeshSystem::ClearFocus() { hasFocus_ = false; }

int NavMeshSystem::AgentCount() const {
  int n = 0;
  for (int c : crowdCounts_) n += c;
  return n;
}

int NavMeshSystem::FarAgentCount() const { return crowdCounts_.empty() ? 0 : AgentCount() - crowdCounts_[0]; }

// Expects at least one far crowd. The one with the fewest agents wins, the lowest index on a tie,
// which spreads the work evenly over the frames.
int NavMeshSystem::PickFarCrowd() const {
  int best = 1;
  for (size_t i = 2; i < crowdCounts_.size(); ++i) {
    if (crowdCounts_[i] < crowdCounts_[static_cast<size_t>(best)]) best = static_cast<int>(i);
  }
  return best;
}

void NavMeshSystem::Migrate(NavMeshAgent& agent, int toCrowd) {
  const dtCrowdAgent& ag = *crowds_[static_cast<size_t>(agent.crowd_)]->getAgent(agent.crowdIndex_);
  // Where the object stands: a far agent's object has glided on past its last tick.
  const Vector3 position = agent.GetTransform().Position();
  float vel[3];
  // Velocity and walking state are copied before Remove gives the slot up, since the slot may be
  // used again at once.
  dtVcopy(vel, ag.vel);
  const bool walking = agent.hasDestination_ && !agent.arrived_ && ag.targetState != DT_CROWDAGENT_TARGET_FAILED;
  const int from = agent.crowd_;
  Remove(agent);
  // Tries the new crowd quietly, then returns to the old one, where a place has just been freed. A
  // new slot has no path and no speed, so the velocity is put back and the destination requested
  // again.
  if (!Place(agent, position, toCrowd, false) && !Place(agent, position, from, true)) return;
  dtVcopy(crowds_[static_cast<size_t>(agent.crowd_)]->getEditableAgent(agent.crowdIndex_)->vel, vel);
  if (walking && !RequestDestination(agent, agent.destination_)) agent.hasDestination_ = false;
}

// Near agents beyond the radius and its hysteresis go far, far ones inside it come near;
// with no focus (or an infinite radius) everyone comes near. A few moves a frame at most.
void NavMeshSystem::MigrateByDistance() {
  const bool focused = hasFocus_ && std::isfinite(settings_.farRadiusM);
  // With a radius of 60 m and a hysteresis of 5 m an agent goes far beyond 65 m and comes near
  // again within 60 m. Without that band an agent at the border would lose and request its path
  // over and over.
  const float nearSq = settings_.farRadiusM * settings_.farRadiusM;
  const float outR = settings_.farRadiusM + std::max(0.0f, settings_.farHysteresisM);
  const float farSq = outR * outR;
  int moves = 0;
  for (size_t i = 0; i < agents_.size() && moves < settings_.maxMigrationsPerFrame; ++i) {
    NavMeshAgent& a = *agents_[i];
    if (a.crowd_ < 0 || (!focused && a.crowd_ == 0)) continue;
    // A full crowd takes no one: the move waits until it has room.
    if (!focused) {
      if (!HasRoom(0)) break;
      Migrate(a, 0);
      ++moves;
      continue;
    }
    const float* p = crowds_[static_cast<size_t>(a.crowd_)]->getAgent(a.crowdIndex_)->npos;
    const float dx = p[0] - focus_.x, dz = p[2] - focus_.z;
    const float d2 = dx * dx + dz * dz;
    if (a.crowd_ == 0 && d2 > farSq && HasRoom(PickFarCrowd())) {
      Migrate(a, PickFarCrowd());
      ++moves;
    } else if (a.crowd_ > 0 && d2 < nearSq && HasRoom(0)) {
      Migrate(a, 0);
      ++moves;
    }
  }
}

// ---------------------------------------------------------------- the frame

// Close agents sample finely and look far round them, distant ones coarsely and near; each
// near agent looks for a shortcut on its own turn of the frames.
void NavMeshSystem::SteerByDistance() {
  const float inSq = settings_.closeRadiusM * settings_.closeRadiusM;
  const float outR = settings_.closeRadiusM + kCloseHysteresisM;
  const float outSq = outR * outR;
  const auto every = static_cast<std::uint64_t>(settings_.shortcutEveryFrames);
  dtCrowd* c = crowds_[0];
  for (NavMeshAgent* a : agents_) {
    if (a->crowd_ != 0) continue;
    dtCrowdAgent* ag = c->getEditableAgent(a->crowdIndex_);
    if (!hasFocus_) {
      a->close_ = true;
    } else {
      const float dx = ag->npos[0] - focus_.x, dz = ag->npos[2] - focus_.z;
      const float d2 = dx * dx + dz * dz;
      if (d2 < inSq) {
        a->close_ = true;
      } else if (d2 > outSq) {
        a->close_ = false;
      }
    }
    dtCrowdAgentParams& p = ag->params;
    // Flags are set afresh each frame, then the shortcut search is taken out except on the agent's
    // turn. With a turn every 4 frames, slot 2 searches on frames 2, 6 and 10 and slot 3 on frames
    // 1, 5 and 9, so the cost is spread.
    p.updateFlags = kNearFlags;
    if ((frame_ + static_cast<std::uint64_t>(a->slot_)) % every != 0) p.updateFlags &= ~DT_CROWD_OPTIMIZE_VIS;
    p.obstacleAvoidanceType =
        static_cast<unsigned char>(a->close_ ? settings_.avoidanceQuality : settings_.distantAvoidanceQuality);
    p.collisionQueryRange = p.radius * (a->close_ ? kCloseQueryRadii : settings_.distantQueryRadii);
  }
}

int NavMeshSystem::AvoidanceQualityOf(const NavMeshAgent& agent) const {
  if (agent.crowd_ != 0) return -1;
  return const_cast<dtCrowd*>(crowds_[0])->getAgent(agent.crowdIndex_)->params.obstacleAvoidanceType;
}

void NavMeshSystem::EndFrame() { Update(Time::DeltaTime()); }

void NavMeshSystem::Update(float deltaSeconds) {
  SyncScene();
  // The negated comparison also stops on NaN. A paused frame changes nothing, not even the frame
  // counter.
  if (crowds_.empty() || !(deltaSeconds > 0)) return;
  JoinWaiting();
  const float dt = std::min(deltaSeconds, settings_.maxStepSeconds);
  ++frame_;
  const int farCrowds = static_cast<int>(crowds_.size()) - 1;
  // Picks the far crowd to tick: with 4 of them, frame 5 gives crowd 2 and frame 8 gives crowd 1.
  // Zero means there is none, as index 0 is the near crowd.
  const int due = farCrowds > 0 ? 1 + static_cast<int>(frame_ % static_cast<std::uint64_t>(farCrowds)) : 0;
  for (size_t i = 1; i < crowds_.size(); ++i) farElapsed_[i] += dt;

  // Must come before migration and steering, which read the agents' crowd positions. Far agents
  // wait for their crowd's turn.
  for (NavMeshAgent* a : agents_) {
    if (a->crowd_ == 0 || (a->crowd_ > 0 && a->crowd_ == due)) FollowObject(*a);
  }
  if (farCrowds > 0) MigrateByDistance();
  SteerByDistance();

  crowds_[0]->update(dt, nullptr);
  float farDt = 0;
  if (due > 0) {
    // The due crowd catches up on the time since its last tick in one step. Anything above the
    // longest step is dropped, so a stall slows walkers rather than making them jump.
    farDt = std::min(farElapsed_[static_cast<size_t>(due)], settings_.maxStepSeconds);
    crowds_[static_cast<size_t>(due)]->update(farDt, nullptr);
    farElapsed_[static_cast<size_t>(due)] = 0;
  }

  const auto glide = static_cast<std::uint64_t>(settings_.farGlideEveryFrames);
  for (NavMeshAgent* a : agents_) {
    if (a->crowd_ == 0) {
      Finish(*a, dt);
    } else if (a->crowd_ > 0) {
      if (a->crowd_ == due) {
        Finish(*a, farDt);
      } else if ((frame_ + static_cast<std::uint64_t>(a->slot_)) % glide == 0) {
        Extrapolate(*a, farElapsed_[static_cast<size_t>(a->crowd_)]);
      }
    }
  }
}

// The object was moved by something else (a motor, a script): the agent goes with it.
void NavMeshSystem::FollowObject(NavMeshAgent& agent) {
  const Vector3 p = agent.GetTransform().Position();
  // With position updates on, a move of up to 1 mm is put down to rounding. With them off the
  // object always leads, and the agent is brought to it each time.
  if (agent.updatePosition_ && (p - agent.written_).SqrMagnitude() <= kMovedToleranceM * kMovedToleranceM) return;
  dtCrowd* c = crowds_[static_cast<size_t>(agent.crowd_)];
  dtCrowdAgent* ag = c->getEditableAgent(agent.crowdIndex_);
  if (ag->state != DT_CROWDAGENT_STATE_WALKING) return;
  const float target[3] = {p.x, p.y, p.z};
  // Slides the agent along the mesh towards the object instead of setting the position outright,
  // so its path corridor stays connected. If the mesh ends first the agent stops short, and its
  // position is read back from the corridor.
  ag->corridor.movePosition(target, mesh_->Query(), c->getFilter(ag->params.queryFilterType));
  dtVcopy(ag->npos, ag->corridor.getPos());
  agent.written_ = p;
}

void NavMeshSystem::Finish(NavMeshAgent& agent, float deltaSeconds) {
  dtCrowd* c = crowds_[static_cast<size_t>(agent.crowd_)];
  const dtCrowdAgent& ag = *c->getAgent(agent.crowdIndex_);
  if (agent.hasDestination_ && !agent.arrived_ && ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
    bool exact = false;
    const float left = CornerDistance(ag, exact);
    // Arrival needs the real end among the corners, because an estimated distance could come out
    // too short. A stopping distance below 5 cm is raised to 5 cm.
    if (exact && left <= std::max(agent.stoppingDistance_, kArriveToleranceM)) {
      c->resetMoveTarget(agent.crowdIndex_);
      c->getEditableAgent(agent.crowdIndex_)->ncorners = 0;
      agent.arrived_ = true;
    }
  }
  Transform& t = agent.GetTransform();
  if (agent.updatePosition_) {
    const Vector3 p = FromArray(ag.npos);
    t.SetPosition(p);
    agent.written_ = p;
  }
  if (agent.updateRotation_) {
    // Height is left out so that walking on a slope does not tilt the object.
    const Vector3 flat{ag.vel[0], 0, ag.vel[2]};
    if (flat.SqrMagnitude() > kTurnMinSpeed * kTurnMinSpeed) {
      const Quaternion want = Quaternion::LookRotation(flat);
      const Quaternion now = t.Rotation();
      const float angle = Quaternion::Angle(now, want);
      const float step = agent.angularSpeed_ * deltaSeconds;
      // Turns by at most one step: with 30 left to turn and a step of 6, the blend is 0.2 of the
      // way. An angle of zero takes the first branch, so nothing is divided by it.
      t.SetRotation(angle <= step ? want : Quaternion::Slerp(now, want, step / angle));
    }
  }
}

void NavMeshSystem::Extrapolate(NavMeshAgent& agent, float aheadSeconds) {
  if (!agent.updatePosition_) return;
  // Moved by someone else since: leave it there; the agent follows at its crowd's next tick.
  const Vector3 now = agent.GetTransform().Position();
  if ((now - agent.written_).SqrMagnitude() > kMovedToleranceM * kMovedToleranceM) return;
  const dtCrowdAgent& ag = *crowds_[static_cast<size_t>(agent.crowd_)]->getAgent(agent.crowdIndex_);
  // Projects from the crowd's last tick, not from the object's current place, so errors do not add
  // up. At 1.5 m/s and 0.06 s since the tick the object stands 0.09 m ahead. The point is not
  // checked against the mesh; the next tick puts the object back on the crowd's position.
  const Vector3 p = FromArray(ag.npos) + FromArray(ag.vel) * aheadSeconds;
  agent.GetTransform().SetPosition(p);
  // Recorded as the system's own move; otherwise FollowObject would take the glide for an outside
  // push.
  agent.written_ = p;
}
