// Physics cost: one fixed step of a city block (a driven bus, 300 static bodies, 50 props
// kept sliding round the block and the bus-stop zones it drives through) through the engine, next to the same
// bodies in a bare Bullet world stepped in the same run. Also the cost of pedestrians
// carrying their ragdolls while they live.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/BusCatalog.h"
#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/characters/Ragdoll.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;

double UsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// ---- the block: the same numbers feed both worlds ----

struct Block {
  struct Box {
    Vector3 centre, size;
  };
  std::vector<Box> statics;   // buildings, walls, kerbs, posts
  std::vector<Box> props;     // crates pushed round the ring, so they never sleep
  std::vector<Box> zones;     // triggers the bus drives through
  VehicleTuning bus;
  Vector3 busSize{2.5f, 3.1f, 11};
};

const Block& CityBlock() {
  static const Block block = [] {
    Block b;
    // A 170 m square around a clear ring 45 m across where the bus circles.
    for (int i = 0; b.statics.size() < 300; ++i) {
      const float x = -85.0f + static_cast<float>(i % 22) * 8.0f;
      const float z = -85.0f + static_cast<float>(i / 22) * 8.0f;
      if (std::hypot(x, z) < 50) continue;
      const float h = 3.0f + static_cast<float>((i * 7) % 5) * 2.0f;
      b.statics.push_back({{x, h / 2, z}, {5, h, 5}});
    }
    for (int i = 0; i < 50; ++i) {
      const float a = static_cast<float>(i) * 0.1256f;
      b.props.push_back({{std::cos(a) * 47.0f, 0.4f, std::sin(a) * 47.0f}, {0.8f, 0.8f, 0.8f}});
    }
    for (int i = 0; i < 4; ++i) {
      const float a = static_cast<float>(i) * 1.5708f + 0.4f;
      b.zones.push_back({{std::cos(a) * 28.0f, 1.5f, std::sin(a) * 28.0f}, {24, 3, 24}});
    }
    if (!BusCatalog::Buses().empty()) b.bus = BusCatalog::Buses()[0].drive;
    return b;
  }();
  return block;
}

constexpr float kThrottle = 0.35f;

// Where each prop is pushed this step: round the ring at 2 m/s, every other one the other way.
btVector3 PropVelocity(int i, const btVector3& at, const btVector3& now) {
  const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
  btVector3 tangent(-at.z(), 0, at.x());
  if (tangent.length2() < 1e-6f) tangent = btVector3(1, 0, 0);
  tangent.normalize();
  return tangent * (2.0f * sign) + btVector3(0, now.y(), 0);
}
constexpr float kSteer = 0.6f;

// ---- through the engine ----

class ZoneCounter : public Behaviour {
 public:
  int enters = 0, stays = 0, exits = 0;

 protected:
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerStay(Collider&) override { ++stays; }
  void OnTriggerExit(Collider&) override { ++exits; }
};

// A script that keeps its prop moving, as a game's would.
class PropPusher : public Behaviour {
 public:
  int index = 0;

 protected:
  void FixedUpdate() override {
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body) return;
    const Vector3 p = body->Position(), v = body->Velocity();
    const btVector3 w = PropVelocity(index, btVector3(p.x, p.y, p.z), btVector3(v.x, v.y, v.z));
    body->SetVelocity({w.x(), w.y(), w.z()});
  }
};

class EngineBlock {
 public:
  EngineBlock() {
    const Block& b = CityBlock();
    Solid("ground", {0, -0.5f, 0}, {400, 1, 400});
    for (const Block::Box& s : b.statics) Solid("building", s.centre, s.size).SetLayer(Layers::kBuildings);
    for (const Block::Box& p : b.props) {
      GameObject& o = Solid("prop", p.centre, p.size);
      o.AddComponent<Rigidbody>().SetMass(20);
      o.AddComponent<PropPusher>().index = static_cast<int>(&p - b.props.data());
    }
    for (const Block::Box& z : b.zones) {
      GameObject& o = Solid("zone", z.centre, z.size);
      o.GetComponent<BoxCollider>()->SetTrigger(true);
      counters_.push_back(&o.AddComponent<ZoneCounter>());
    }
    GameObject& bus = GameObject::Create("bus");
    bus.SetLayer(Layers::kVehicle);
    bus.AddComponent<Rigidbody>().SetMass(b.bus.massKg);
    GameObject& chassis = GameObject::Create("Body");
    chassis.GetTransform().SetParent(&bus.GetTransform(), false);
    BoxCollider& box = chassis.AddComponent<BoxCollider>();
    const float h = b.busSize.y - 0.45f;
    box.SetSize({b.busSize.x, h, b.busSize.z});
    box.SetCenter({0, 0.45f + h / 2, 0});
    vehicle_ = &bus.AddComponent<VehicleController>();
    vehicle_->Tuning = b.bus;
    VehicleInput in;
    in.throttle = kThrottle;
    in.steer = kSteer;
    vehicle_->SetInput(in);
  }
  void Step() { engine_.Tick(kStep); }
  int Crossings() const {
    int n = 0;
    for (const ZoneCounter* c : counters_) n += c->enters;
    return n;
  }
  float BusKmh() const { return vehicle_->SpeedKmh(); }

 private:
  GameObject& Solid(const char* name, Vector3 centre, Vector3 size) {
    GameObject& o = GameObject::Create(name);
    o.GetTransform().SetPosition(centre);
    o.AddComponent<BoxCollider>().SetSize(size);
    return o;
  }
  Engine engine_;
  std::vector<ZoneCounter*> counters_;
  VehicleController* vehicle_ = nullptr;
};

// ---- the same in bare Bullet ----

class BareBlock {
 public:
  BareBlock()
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_), raycaster_(&world_) {
    const Block& b = CityBlock();
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);
    Static({0, -0.5f, 0}, {400, 1, 400}, false);
    for (const Block::Box& s : b.statics) Static(s.centre, s.size, false);
    for (const Block::Box& z : b.zones) Static(z.centre, z.size, true);
    for (const Block::Box& p : b.props) {
      btBoxShape* shape = Shape(p.size);
      btVector3 inertia;
      shape->calculateLocalInertia(20, inertia);
      auto body = std::make_unique<btRigidBody>(20, nullptr, shape, inertia);
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.centre.x, p.centre.y, p.centre.z)));
      world_.addRigidBody(body.get());
      bodies_.push_back(std::move(body));
    }
    // The bus: a box body above its wheels, centre of mass 0.9 m up.
    const float h = b.busSize.y - 0.45f;
    btBoxShape* box = Shape({b.busSize.x, h, b.busSize.z});
    chassisShape_.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.45f + h / 2 - 0.9f, 0)), box);
    btVector3 inertia;
    chassisShape_.calculateLocalInertia(b.bus.massKg, inertia);
    chassis_ = std::make_unique<btRigidBody>(b.bus.massKg, nullptr, &chassisShape_, inertia);
    chassis_->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.9f, 0)));
    chassis_->setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(chassis_.get());
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, chassis_.get(), &raycaster_);
    vehicle_->setCoordinateSystem(0, 1, 2);
    const float stiffness = 30, rest = 0.35f, radius = 0.5f;
    const float y = radius + rest - 9.81f / (4 * stiffness) - 0.9f;
    for (int i = 0; i < 4; ++i) {
      const float x = (i % 2 == 0 ? -1.0f : 1.0f) * b.bus.trackM / 2;
      const float z = (i < 2 ? 1.0f : -1.0f) * b.bus.wheelbaseM / 2;
      btWheelInfo& w = vehicle_->addWheel(btVector3(x, y, z), btVector3(0, -1, 0), btVector3(-1, 0, 0), rest, radius,
                                          tuning, i < 2);
      w.m_suspensionStiffness = stiffness;
      w.m_wheelsDampingCompression = 0.6f * 2 * std::sqrt(stiffness / 4);
      w.m_wheelsDampingRelaxation = 0.8f * 2 * std::sqrt(stiffness / 4);
      w.m_frictionSlip = b.bus.grip;
      w.m_rollInfluence = 0.08f;
      w.m_maxSuspensionForce = b.bus.massKg * 9.81f;
    }
    world_.addAction(vehicle_.get());
  }
  ~BareBlock() {
    world_.removeAction(vehicle_.get());
    for (int i = world_.getNumCollisionObjects() - 1; i >= 0; --i) {
      world_.removeCollisionObject(world_.getCollisionObjectArray()[i]);
    }
  }
  void Step() {
    const Block& b = CityBlock();
    // What the controller does each step: steer, engine, air drag.
    const btVector3 v = chassis_->getLinearVelocity();
    const float speed = v.length();
    const float power = std::min(1.0f, 3.0f / std::max(speed, 1e-3f));
    for (int i = 0; i < 4; ++i) {
      vehicle_->setSteeringValue(i < 2 ? kSteer * 0.3f : 0.0f, i);
      vehicle_->applyEngineForce(i < 2 ? 0.0f : b.bus.engineForceN * kThrottle * power / 2, i);
      vehicle_->setBrake(0, i);
    }
    if (speed > 0.01f) chassis_->applyCentralForce(v * (-0.5f * 1.2f * 6.0f * speed));
    for (size_t i = 0; i < bodies_.size(); ++i) {
      btRigidBody& prop = *bodies_[i];
      prop.setLinearVelocity(PropVelocity(static_cast<int>(i), prop.getWorldTransform().getOrigin(), prop.getLinearVelocity()));
      prop.activate();
    }
    world_.stepSimulation(kStep, 0, kStep);
    // What trigger delivery needs at the least: the touching trigger pairs of this step.
    int overlaps = 0;
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      if (!m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse()) ++overlaps;
    }
    benchmark::DoNotOptimize(overlaps);
  }

 private:
  btBoxShape* Shape(Vector3 size) {
    shapes_.push_back(std::make_unique<btBoxShape>(btVector3(size.x / 2, size.y / 2, size.z / 2)));
    return shapes_.back().get();
  }
  void Static(Vector3 centre, Vector3 size, bool trigger) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(Shape(size));
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z)));
    if (trigger) {
      o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
      o->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    world_.addCollisionObject(o.get());
    objects_.push_back(std::move(o));
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btDefaultVehicleRaycaster raycaster_;
  std::vector<std::unique_ptr<btBoxShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  btCompoundShape chassisShape_;
  std::unique_ptr<btRigidBody> chassis_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
};

}  // namespace

// Both worlds step in the same run, taking turns going first; the ratio is the goal (< 1.3).
void BM_CityBlockStepEngineVsBareBullet(benchmark::State& state) {
  EngineBlock engine;
  BareBlock bare;
  for (int i = 0; i < 300; ++i) {  // the props get sliding, the bus gets going
    engine.Step();
    bare.Step();
  }
  double engineUs = 0, bareUs = 0;
  bool bareFirst = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const Clock::time_point t0 = Clock::now();
      if (bareFirst == (k == 0)) {
        bare.Step();
        bareUs += UsSince(t0);
      } else {
        engine.Step();
        engineUs += UsSince(t0);
      }
    }
    bareFirst = !bareFirst;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_us"] = engineUs / n;
  state.counters["bare_us"] = bareUs / n;
  state.counters["ratio"] = engineUs / bareUs;
  state.counters["zone_enters"] = engine.Crossings();
  state.counters["bus_kmh"] = engine.BusKmh();
}
BENCHMARK(BM_CityBlockStepEngineVsBareBullet)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// A fixed step with `n` live pedestrians, each a kinematic capsule walked along a circle,
// with or without the ragdoll it carries (eleven kinematic bones, joints resting).
void BM_PedestriansWithRagdollsStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool ragdolls = state.range(1) != 0;
  Engine engine;
  GameObject& ground = GameObject::Create("ground");
  ground.GetTransform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().SetSize({400, 1, 400});
  std::vector<GameObject*> people;
  for (int i = 0; i < count; ++i) {
    GameObject& p = GameObject::Create("Pedestrian");
    p.SetLayer(Layers::kPedestrian);
    Rigidbody& body = p.AddComponent<Rigidbody>();
    body.SetKinematic(true);
    CapsuleCollider& c = p.AddComponent<CapsuleCollider>();
    c.SetRadius(0.3f);
    c.SetHeight(1.75f);
    c.SetCenter({0, 0.875f, 0});
    if (ragdolls) {
      GameObject& root = GameObject::Create("RagdollRoot");
      root.GetTransform().SetParent(&p.GetTransform(), false);
      root.GetTransform().SetLocalPosition({0, 0.95f, 0});
      root.AddComponent<Ragdoll>();
    }
    people.push_back(&p);
  }
  float t = 0;
  auto walk = [&] {
    t += kStep;
    for (int i = 0; i < count; ++i) {
      const float a = t * 0.1f + static_cast<float>(i) * 0.37f;
      people[static_cast<size_t>(i)]->GetTransform().SetPosition({std::cos(a) * 60, 0, std::sin(a) * 60});
    }
  };
  for (int i = 0; i < 50; ++i) {
    walk();
    engine.Tick(kStep);
  }
  for (auto _ : state) {
    walk();
    engine.Tick(kStep);
  }
  state.counters["pedestrians"] = count;
}
BENCHMARK(BM_PedestriansWithRagdollsStep)->Args({45, 0})->Args({45, 1})->Unit(benchmark::kMicrosecond);
