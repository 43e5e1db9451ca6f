// Navigation costs: a crowd of pedestrians through NavMeshAgent and the NavMeshSystem next to
// a bare DetourCrowd of the same agents on the same navmesh, and the navmesh build of the
// mission city as load slices. Also the animators of the same pedestrians.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "content/CityLayout.h"
#include "content/ContentData.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/characters/HumanoidMotor.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
// One fixed step for warm-up and measured frames alike, so the distance walked per frame doesn't
// depend on how fast the machine runs.
constexpr float kFrame = 1.0f / 60.0f;

double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The mission city of city.json, its walkable ground as the scene builder hands it over
// (sidewalks, crossings, park lawns), with a lamp post every 12 m along the sidewalks.
const CityLayout& MissionCity() {
  // The static is filled on the first call and kept until the process ends, so city.json is read
  // and parsed once and references taken from the result stay valid across benchmarks.
  static const CityLayout city = [] {
    std::string error;
    const std::optional<std::string> text = ContentData::Read("city.json");
    std::optional<CitySettings> settings = text ? CityLayout::ParseSettings(*text, "city.json", error) : std::nullopt;
    if (!settings) {
      // error stays empty when the file could not be read, since ParseSettings never ran; that is
      // how the two failures get different messages.
      std::fprintf(stderr, "%s\n", error.empty() ? "city.json is missing" : error.c_str());
      // The lambda has to return a CityLayout and there is none to give, so the process stops
      // here.
      std::abort();
    }
    return CityLayout(*settings);
  }();
  return city;
}

// Expects a source with no geometry yet, because the indices are counted from the source's own
// index list. Each caller passes a NavMeshSource it has just added.
void AddCity(NavMeshSource& source) {
  const CityLayout& city = MissionCity();
  const std::vector<float> tris = city.WalkableTriangles();
  // The list is flat, three floats to a vertex, and no vertex is shared: nine floats give vertices
  // 0, 1, 2 and indices 0, 1, 2, one triangle. The i + 2 bound ignores an incomplete vertex at the
  // end.
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    source.vertices.push_back({tris[i], tris[i + 1], tris[i + 2]});
    source.indices.push_back(static_cast<int>(source.indices.size()));
  }
  for (const Rect2& r : city.SidewalkRects()) {
    // Posts follow the longer side; a square counts as running along x.
    const bool alongX = r.maxX - r.minX >= r.maxZ - r.minZ;
    const float length = alongX ? r.maxX - r.minX : r.maxZ - r.minZ;
    // A 40 m sidewalk gets posts at 6, 18 and 30 m, as 42 is past the limit of 37. One of 9 m or
    // less gets none.
    for (float s = 6; s < length - 3; s += 12) {
      // Posts stand 0.4 m in from the low edge of the short side: a strip along x starting at (10,
      // 20) has its first post at x 16, z 20.4.
      const Vector3 at = alongX ? Vector3{r.minX + s, 2.15f, r.minZ + 0.4f} : Vector3{r.minX + 0.4f, 2.15f, r.minZ + s};
      source.AddObstacle(at, {0.3f, 4, 0.3f});
    }
  }
}

// Builds the whole mesh in one blocking call, which the callers make before their timed loops. The
// "city" object it creates stays in the scene afterwards, so an Engine must already exist.
std::unique_ptr<NavMeshData> BuildCity() {
  GameObject& holder = GameObject::Create("city");
  NavMeshSource& city = holder.AddComponent<NavMeshSource>();
  AddCity(city);
  NavMeshBuilder builder;
  builder.AddSource(city);
  return builder.Build();
}

// Points on the mesh, the same list for both crowds.
std::vector<Vector3> MeshPoints(const NavMeshData& mesh, int count) {
  const Rect2 bounds = MissionCity().Bounds();
  // The fixed seed gives the same points on every run with the same standard library, so runs can
  // be compared.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(bounds.minX, bounds.maxX), z(bounds.minZ, bounds.maxZ);
  std::vector<Vector3> points;
  NavMeshHit hit;
  // Draws until enough samples have landed, so the mesh must have walkable ground within the
  // city's bounds or the loop would not end.
  while (static_cast<int>(points.size()) < count) {
    // A random spot in a block or on a road is dropped unless mesh lies within the search box. The
    // position kept is the one found on the mesh, not the one drawn. x is drawn before z, as
    // braces evaluate in order.
    if (mesh.SamplePosition({x(rng), 0, z(rng)}, {3, 2, 3}, -1, hit)) points.push_back(hit.position);
  }
  return points;
}

// The agent settings and avoidance samplings NavMeshSystem gives a pedestrian, for the bare crowd.
constexpr float kPedestrianSpeed = 1.5f;

// Zero-initialised first, so the query filter type is 0, the same filter BareCrowd::Frame asks for
// when it looks up a target.
dtCrowdAgentParams BareParams() {
  dtCrowdAgentParams p{};
  p.radius = 0.5f;
  p.height = 2.0f;
  p.maxAcceleration = 8.0f;
  p.maxSpeed = kPedestrianSpeed;
  // Both ranges scale with the radius: 0.5 m gives 6 m for neighbours and 15 m for path shortcuts.
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  // Selects avoidance slot 1, which SetAvoidance fills; the two must agree on the number.
  p.obstacleAvoidanceType = 1;
  return p;
}

void SetAvoidance(dtCrowd& crowd) {
  // Starts from the values dtCrowd::init puts in slot 0, so this must run after init. Fields not
  // set below keep Detour's defaults.
  dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
  p.velBias = 0.5f;
  p.adaptiveDivs = 5;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 1;
  crowd.setObstacleAvoidanceParams(0, &p);
  // Slot 1 differs from slot 0 in depth alone, as p carries the other values over.
  p.adaptiveDepth = 2;
  crowd.setObstacleAvoidanceParams(1, &p);
}

// Pedestrians wandering the city the way the game's do: a new random destination whenever
// the agent has no path pending and has (nearly) stopped.
class SystemCrowd {
 public:
  // Keeps a reference to the points, not a copy, so the list must outlive the crowd. It must also
  // hold at least count points, since agent i starts on point i.
  SystemCrowd(const std::vector<Vector3>& points, int count) : points_(points) {
    for (int i = 0; i < count; ++i) {
      GameObject& o = GameObject::Create("pedestrian");
      o.GetTransform().SetPosition(points_[static_cast<size_t>(i)]);
      NavMeshAgent& a = o.AddComponent<NavMeshAgent>();
      a.SetSpeed(kPedestrianSpeed);
      a.SetUpdateRotation(false);
      agents_.push_back(&a);
      // Spreads the first destinations: agent 0 starts at point 1, agent 1 at point 8, agent 2 at
      // point 15. BareCrowd uses the same formula, so agent i walks through the same list of
      // targets in both crowds.
      next_.push_back(i * 7 + 1);
    }
  }
  void Frame() {
    for (size_t i = 0; i < agents_.size(); ++i) {
      NavMeshAgent& a = *agents_[i];
      // The pending check matters because an agent still waiting for its path can be standing
      // still; without it, it could be sent elsewhere every frame and never set off.
      if (!a.PathPending() && a.DesiredVelocity().Magnitude() < 0.1f) {
        a.SetDestination(points_[static_cast<size_t>(next_[i]++) % points_.size()]);
      }
    }
    // Updates navigation directly instead of ticking the engine, so the time taken is that of the
    // crowd and the loop above, without the other systems.
    NavMeshSystem::Get().Update(kFrame);
  }

 private:
  const std::vector<Vector3>& points_;
  std::vector<NavMeshAgent*> agents_;
  std::vector<int> next_;
};

// The same agents straight on DetourCrowd, positions copied out as any game must.
class BareCrowd {
 public:
  BareCrowd(const NavMeshData& mesh, const std::vector<Vector3>& points, int count)
      : mesh_(mesh), points_(points), crowd_(dtAllocCrowd()) {
    // Room for 512 agents with a radius of up to 2 m, so count must not exceed 512. The crowd
    // keeps using the mesh it is given, which therefore has to outlive it.
    crowd_->init(512, 2.0f, mesh.Detour());
    SetAvoidance(*crowd_);
    const dtCrowdAgentParams params = BareParams();
    for (int i = 0; i < count; ++i) {
      const Vector3 p = points_[static_cast<size_t>(i)];
      const float pos[3] = {p.x, p.y, p.z};
      // Detour hands back an index for each agent; every later lookup and move request goes
      // through it.
      ids_.push_back(crowd_->addAgent(pos, &params));
      next_.push_back(i * 7 + 1);
    }
    positions_.resize(static_cast<size_t>(count));
  }
  // Memory from dtAllocCrowd has to go back through dtFreeCrowd, not delete.
  ~BareCrowd() { dtFreeCrowd(crowd_); }
  void Frame() {
    const float extents[3] = {4, 4, 4};
    for (size_t i = 0; i < ids_.size(); ++i) {
      const dtCrowdAgent* ag = crowd_->getAgent(ids_[i]);
      const unsigned char s = ag->targetState;
      // These three states together stand for PathPending() in SystemCrowd: a target was asked for
      // and its path is not there yet.
      const bool pending = s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
      // nvel is the velocity after obstacle avoidance, so an agent held up by its neighbours also
      // counts as stopped and gets a new target.
      const float speed = std::sqrt(ag->nvel[0] * ag->nvel[0] + ag->nvel[1] * ag->nvel[1] + ag->nvel[2] * ag->nvel[2]);
      if (!pending && speed < 0.1f) {
        const Vector3 t = points_[static_cast<size_t>(next_[i]++) % points_.size()];
        const float target[3] = {t.x, t.y, t.z};
        dtPolyRef ref = 0;
        float nearest[3];
        mesh_.Query()->findNearestPoly(target, extents, crowd_->getFilter(0), &ref, nearest);
        // ref stays 0 when no polygon lies within the extents; nearest then holds nothing usable,
        // so the agent keeps its state and tries its next point in a later frame.
        if (ref) crowd_->requestMoveTarget(ids_[i], ref, nearest);
      }
    }
    crowd_->update(kFrame, nullptr);
    // A second pass, because update has just moved the agents and the positions must be those of
    // this frame.
    for (size_t i = 0; i < ids_.size(); ++i) {
      const float* p = crowd_->getAgent(ids_[i])->npos;
      positions_[i] = {p[0], p[1], p[2]};
    }
    // Nothing else reads the copied positions; this keeps the compiler from dropping the copying.
    benchmark::DoNotOptimize(positions_.data());
  }

 private:
  const NavMeshData& mesh_;
  const std::vector<Vector3>& points_;
  dtCrowd* crowd_;
  std::vector<int> ids_;
  std::vector<int> next_;
  std::vector<Vector3> positions_;
};

}  // namespace

// Both crowds tick in the same run, taking turns going first; the ratio is the goal (< 1.2).
void BM_PedestrianCrowdSystemVsBare(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // Declared first so that it is destroyed last: the crowds below hold pointers and references
  // into its scene and mesh.
  Engine engine;
  NavMeshSystem& nav = NavMeshSystem::Get();
  nav.SetNavMesh(BuildCity());
  // The navigation system now owns the mesh, and the bare crowd borrows it from there, so both
  // walk on the very same data. Setting another mesh would leave this reference dangling.
  const NavMeshData& mesh = *nav.Mesh();
  const std::vector<Vector3> points = MeshPoints(mesh, 4096);
  SystemCrowd system(points, count);
  BareCrowd bare(mesh, points, count);
  for (int f = 0; f < 180; ++f) {  // everyone on a path
    system.Frame();
    bare.Frame();
  }
  double systemMs = 0, bareMs = 0;
  bool bareFirst = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const Clock::time_point t0 = Clock::now();
      // With bareFirst true, round 0 runs the bare crowd and round 1 the system; with it false,
      // the order swaps. Each crowd runs once per iteration, and over 1500 iterations goes first
      // 750 times, so neither gains from caches the other has warmed.
      if (bareFirst == (k == 0)) {
        bare.Frame();
        bareMs += MsSince(t0);
      } else {
        system.Frame();
        systemMs += MsSince(t0);
      }
    }
    bareFirst = !bareFirst;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["agents"] = nav.AgentCount();
  state.counters["system_us"] = systemMs * 1000 / n;
  state.counters["bare_us"] = bareMs * 1000 / n;
  // Both sums cover the same number of frames, so the count cancels out; 1.1 means the system
  // costs a tenth more than the bare crowd.
  state.counters["ratio"] = systemMs / bareMs;
}
// A fixed iteration count makes every run measure the same stretch of the walk.
BENCHMARK(BM_PedestrianCrowdSystemVsBare)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1500);

// 500 pedestrians, all ticked every frame (no focus) or only those within 80 m of a focus
// (the bus) driving down the middle street, the rest every 8 frames in turns. Mean and worst
// navigation frame.
void BM_FiveHundredPedestrians(benchmark::State& state) {
  const bool far = state.range(0) != 0;
  Engine engine;
  NavMeshSystem& nav = NavMeshSystem::Get();
  nav.SetNavMesh(BuildCity());
  const std::vector<Vector3> points = MeshPoints(*nav.Mesh(), 4096);
  SystemCrowd crowd(points, 500);
  const CityLayout& city = MissionCity();
  // Integer division picks the middle row: with 5 rows, row 2.
  const float streetZ = city.NodePosition({0, city.Settings().rows / 2}).z;
  const float endX = city.NodePosition({city.Settings().columns - 1, 0}).x;
  float focusX = 0;
  auto frame = [&] {
    focusX = focusX > endX ? 0 : focusX + 0.2f;  // a bus at 12 m/s
    // Set before crowd.Frame(), whose update is what uses the focus. With Arg 0 no focus is ever
    // set.
    if (far) nav.SetFocus({focusX, 0, streetZ}, 80);
    crowd.Frame();
  };
  for (int f = 0; f < 180; ++f) frame();
  double totalMs = 0, worstMs = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    frame();
    const double ms = MsSince(t0);
    totalMs += ms;
    worstMs = std::max(worstMs, ms);
  }
  state.counters["agents"] = nav.AgentCount();
  state.counters["far_agents"] = nav.FarAgentCount();
  state.counters["mean_ms"] = totalMs / static_cast<double>(state.iterations());
  state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_FiveHundredPedestrians)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1200);

// The city's navmesh built tile by tile, as the load slices run it: total and longest slice.
void BM_CityNavMeshBuildSlices(benchmark::State& state) {
  Engine engine;
  GameObject& holder = GameObject::Create("city");
  NavMeshSource& city = holder.AddComponent<NavMeshSource>();
  // Done once outside the loop, so reading the city and collecting its triangles is not part of
  // any slice.
  AddCity(city);
  double totalMs = 0, worstMs = 0, worstOverEstimate = 0, estimatedMs = 0;
  int tiles = 0, polys = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    NavMeshBuilder builder;
    builder.AddSource(city);
    // Has to come before the tile loop, which relies on the tile count and costs.
    builder.Prepare();
    worstMs = std::max(worstMs, MsSince(start));  // gathering is a slice too
    tiles = 0;
    estimatedMs = 0;
    for (int i = 0; i < builder.TileCount(); ++i) {
      const float estimateMs = builder.TileCost(i) * 2.0f;
      estimatedMs += estimateMs;
      const Clock::time_point t0 = Clock::now();
      builder.BuildTile(i);
      const double ms = MsSince(t0);
      worstMs = std::max(worstMs, ms);
      // Above 1 means a tile took longer than estimated: an estimate of 2 ms and a measured 3 ms
      // give 1.5.
      worstOverEstimate = std::max(worstOverEstimate, ms / estimateMs);
      ++tiles;
    }
    auto mesh = builder.TakeResult();
    // The total, tile, polygon and estimate figures describe the last build, while the worst slice
    // is taken over all of them.
    totalMs = MsSince(start);
    polys = mesh->PolyCount();
    benchmark::DoNotOptimize(mesh.get());
  }
  state.counters["tiles"] = tiles;
  state.counters["polys"] = polys;
  state.counters["total_ms"] = totalMs;
  state.counters["worst_slice_ms"] = worstMs;
  state.counters["worst_slice_vs_estimate"] = worstOverEstimate;
  state.counters["estimated_ms"] = estimatedMs;
}
BENCHMARK(BM_CityNavMeshBuildSlices)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same build inside a real scene load: frames taken and the longest frame.
void BM_CityNavMeshSceneLoad(benchmark::State& state) {
  SceneManager::Register("BenchNavCity", [](SceneBuild& build) {
    // The geometry step is added ahead of the build steps, which need the source to exist. If no
    // earlier benchmark has called MissionCity, the first load also parses city.json in this step.
    build.AddStep([] { AddCity(GameObject::Create("city").AddComponent<NavMeshSource>()); });
    NavMeshSystem::AddBuildSteps(build);
  });
  double worstMs = 0, totalMs = 0;
  int frames = 0;
  for (auto _ : state) {
    Engine engine;
    auto op = SceneManager::LoadSceneAsync("BenchNavCity");
    frames = 0;
    // The clock starts after the engine is made and the load requested, so total_ms covers the
    // ticks alone.
    const Clock::time_point start = Clock::now();
    while (!op->IsDone()) {
      const Clock::time_point t0 = Clock::now();
      engine.Tick(kFrame);
      worstMs = std::max(worstMs, MsSince(t0));
      ++frames;
    }
    totalMs = MsSince(start);
    benchmark::DoNotOptimize(NavMeshSystem::Get().Mesh());
  }
  state.counters["frames"] = frames;
  state.counters["total_ms"] = totalMs;
  state.counters["worst_frame_ms"] = worstMs;
}
BENCHMARK(BM_CityNavMeshSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(2);

// 500 pedestrian animators (idle, walk, sit, fall) ticked by the AnimationSystem, a tenth of
// them changing their "Walk" parameter each frame.
void BM_FiveHundredAnimators(benchmark::State& state) {
  using Mode = AnimatorController::ConditionMode;
  auto c = std::make_shared<AnimatorController>();
  const int walk = c->AddParameter("Walk", AnimatorController::ParameterType::Bool);
  const int speed = c->AddParameter("Speed", AnimatorController::ParameterType::Float);
  const int idle = c->AddState({"Idle", 2.0f, true, 1.0f, {}});
  const int walking = c->AddState({"Walk", 1.1f, true, 1.0f, {0, 0, 1.4f}});
  c->AddState({"Sit", 1.0f, true, 1.0f, {}});
  const int fall = c->AddState({"Fall", 0.8f, false, 1.0f, {}});
  // This pair tests the same bool in opposite senses, so flipping "Walk" sends an animator from
  // one state to the other.
  c->AddTransition({idle, walking, {{walk, Mode::If, 0}}, 0.2f});
  c->AddTransition({walking, idle, {{walk, Mode::IfNot, 0}}, 0.2f});
  c->AddTransition({AnimatorController::AnyState, fall, {{speed, Mode::Greater, 8}}, 0});
  c->AddTransition({fall, idle, {}, 0.25f, true, 1.0f});
  Engine engine;
  std::vector<Animator*> animators;
  for (int i = 0; i < 500; ++i) {
    Animator& a = GameObject::Create("pedestrian").AddComponent<Animator>();
    a.SetController(c);
    animators.push_back(&a);
  }
  AnimationSystem& system = AnimationSystem::Get();
  size_t turn = 0;
  for (auto _ : state) {
    // turn carries on between frames: animators 0 to 49 flip in the first frame, 50 to 99 in the
    // next, so each one flips every tenth frame.
    for (int k = 0; k < 50; ++k, ++turn) {
      Animator& a = *animators[turn % animators.size()];
      a.SetBool("Walk", !a.GetBool("Walk"));
    }
    system.Update(kFrame);
  }
  state.counters["animators"] = system.AnimatorCount();
}
BENCHMARK(BM_FiveHundredAnimators)->Unit(benchmark::kMicrosecond);

// 500 whole pedestrians in whole engine frames: a kinematic capsule body, a humanoid motor
// with its ground ray, a crowd agent and an animator each, on the mission city's ground,
// driven the way the game's wander script drives them (a new target when nearly stopped,
// the motor moved by half the desired velocity). Without a focus, and with the bus's
// focus of 80 m moving down the middle street. The engine's frame, mean and worst.
void BM_FiveHundredPedestrianFrames(benchmark::State& state) {
  const bool focus = state.range(0) != 0;
  auto controller = std::make_shared<AnimatorController>();
  using Mode = AnimatorController::ConditionMode;
  const int speedParam = controller->AddParameter("Speed", AnimatorController::ParameterType::Float);
  const int idle = controller->AddState({"Idle", 2.0f, true, 1.0f, {}});
  const int walk = controller->AddState({"Walk", 1.1f, true, 1.0f, {}});
  // The gap between the two limits stops flicker: at a speed of 0.15 a pedestrian stays in
  // whichever state it is in.
  controller->AddTransition({idle, walk, {{speedParam, Mode::Greater, 0.2f}}, 0.2f});
  controller->AddTransition({walk, idle, {{speedParam, Mode::Less, 0.1f}}, 0.3f});

  Engine engine;
  NavMeshSystem& nav = NavMeshSystem::Get();
  nav.SetNavMesh(BuildCity());
  const std::vector<Vector3> points = MeshPoints(*nav.Mesh(), 4096);
  const CityLayout& city = MissionCity();
  const Rect2 bounds = city.Bounds();
  GameObject& ground = GameObject::Create("ground");
  // A box 1 m thick centred at -0.5 has its top at y 0, the height the walkers' ground rays should
  // meet.
  ground.GetTransform().SetPosition({(bounds.minX + bounds.maxX) / 2, -0.5f, (bounds.minZ + bounds.maxZ) / 2});
  ground.AddComponent<BoxCollider>().SetSize({bounds.maxX - bounds.minX, 1, bounds.maxZ - bounds.minZ});

  // Borrowed pointers to components the scene owns, valid while the engine lives; next is the
  // walker's place in the list of points.
  struct Walker {
    NavMeshAgent* agent;
    HumanoidMotor* motor;
    Animator* animator;
    int next;
  };
  std::vector<Walker> walkers;
  for (int i = 0; i < 500; ++i) {
    GameObject& p = GameObject::Create("pedestrian");
    p.SetLayer(Layers::kPedestrian);
    p.GetTransform().SetPosition(points[static_cast<size_t>(i)]);
    p.AddComponent<Rigidbody>().SetKinematic(true);
    CapsuleCollider& capsule = p.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.75f);
    // Half of the 1.75 m height, so the capsule's bottom sits at the object's own position, at the
    // feet.
    capsule.SetCenter({0, 0.875f, 0});
    Animator& animator = p.AddComponent<Animator>();
    animator.SetController(controller);
    HumanoidMotor& motor = p.AddComponent<HumanoidMotor>();
    NavMeshAgent& agent = p.AddComponent<NavMeshAgent>();
    agent.SetSpeed(1.3f);
    agent.SetRadius(0.3f);
    agent.SetStoppingDistance(0.5f);
    agent.SetUpdateRotation(false);
    walkers.push_back({&agent, &motor, &animator, i * 7 + 1});
  }
  const float streetZ = city.NodePosition({0, city.Settings().rows / 2}).z;
  const float endX = city.NodePosition({city.Settings().columns - 1, 0}).x;
  float focusX = 0;
  auto frame = [&] {
    focusX = focusX > endX ? 0 : focusX + 0.2f;
    if (focus) nav.SetFocus({focusX, 0, streetZ}, 80);
    for (Walker& w : walkers) {
      NavMeshAgent& a = *w.agent;
      if (!a.PathPending() && a.DesiredVelocity().Magnitude() < 0.1f) {
        a.SetDestination(points[static_cast<size_t>(w.next++) % points.size()]);
      }
      // Within the 0.5 m stopping distance the walker stands still. Otherwise an agent at its full
      // 1.3 m/s moves at 0.65, above the 0.2 that starts the "Walk" state.
      const Vector3 v = a.RemainingDistance() > a.StoppingDistance() ? a.DesiredVelocity() * 0.5f : Vector3::Zero();
      w.motor->Move(v, false, false);
      w.animator->SetFloat("Speed", v.Magnitude());
    }
    // Comes last, so the focus, motor moves and animator speeds set above are in place for this
    // same frame.
    engine.Tick(kFrame);
  };
  // Three seconds of game time to get the walkers on their way before timing starts.
  for (int f = 0; f < 180; ++f) frame();
  double totalMs = 0, worstMs = 0;
  for (auto _ : state) {
    // The measured time holds the wander loop as well as the engine's tick.
    const Clock::time_point t0 = Clock::now();
    frame();
    const double ms = MsSince(t0);
    totalMs += ms;
    worstMs = std::max(worstMs, ms);
  }
  state.counters["far_agents"] = nav.FarAgentCount();
  state.counters["mean_ms"] = totalMs / static_cast<double>(state.iterations());
  state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_FiveHundredPedestrianFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(600);
