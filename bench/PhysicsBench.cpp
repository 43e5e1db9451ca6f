// Physics cost: one fixed step of a city block (a driven bus, 300 static bodies, 50 props
// kept sliding round the block and the bus-stop zones it drives through) through the engine, next to the same
// bodies in a bare Bullet world stepped in the same run. Also the cost of pedestrians
// carrying their ragdolls while they live.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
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

// Counts the bus's entries into its zone.
class ZoneCounter : public Behaviour {
 public:
  const Rigidbody* bus = nullptr;
  int enters = 0, stays = 0, exits = 0;

 protected:
  void OnTriggerEnter(Collider& c) override { enters += c.AttachedRigidbody() == bus; }
  void OnTriggerStay(Collider& c) override { stays += c.AttachedRigidbody() == bus; }
  void OnTriggerExit(Collider& c) override { exits += c.AttachedRigidbody() == bus; }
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
    Rigidbody& busBody = bus.AddComponent<Rigidbody>();
    busBody.SetMass(b.bus.massKg);
    for (ZoneCounter* c : counters_) c->bus = &busBody;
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
    auto driver = std::make_shared<HeldDriver>();
    driver->input = in;
    vehicle_->SetDriver(driver);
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

// The bare bus drives by the controller's formula (VehicleController::Drive with the throttle
// held forward and no brake): the engine's full force up to 3 m/s and its power above, a
// governor over the last 3 km/h, the lock eased towards the asked angle at 120 degrees a second
// and narrowed with speed, air drag, and rolling resistance while a wheel touches.
struct BareDrive {
  float steerDegrees = 0;

  void Step(const VehicleTuning& s, btRaycastVehicle& vehicle, btRigidBody& chassis, float dt) {
    const btVector3 v = chassis.getLinearVelocity();
    const btVector3 forward = chassis.getWorldTransform().getBasis() * btVector3(0, 0, 1);
    const float speed = v.dot(forward);
    const float kmh = std::fabs(speed) * 3.6f;
    const float power = std::min(1.0f, 3.0f / std::max(std::fabs(speed), 1e-3f));
    const float governor = std::clamp((s.topSpeedKmh - kmh) / 3.0f, 0.0f, 1.0f);
    const float engine = kThrottle * power * governor;
    float limit = s.maxSteerDegrees;
    if (kmh / 3.6f >= 0.1f) {
      const float ms = kmh / 3.6f;
      limit = std::min(limit, std::atan(s.wheelbaseM * std::max(0.1f, s.cornerAccelMs2) / (ms * ms)) * 57.29578f);
    }
    const float rate = 120.0f * dt;
    steerDegrees += std::clamp(kSteer * limit - steerDegrees, -rate, rate);
    const float steerRad = steerDegrees * 3.14159265f / 180.0f;
    for (int i = 0; i < 4; ++i) {
      vehicle.setSteeringValue(i < 2 ? steerRad : 0.0f, i);
      vehicle.applyEngineForce(i < 2 ? 0.0f : s.engineForceN * engine / 2.0f, i);
      vehicle.setBrake(0, i);
    }
    const float vSize = v.length();
    if (vSize > 0.01f) chassis.applyCentralForce(v * (-0.5f * 1.2f * 6.0f * vSize));
    bool grounded = false;
    for (int i = 0; i < vehicle.getNumWheels(); ++i) grounded |= vehicle.getWheelInfo(i).m_raycastInfo.m_isInContact;
    if (grounded) {
      const float share = std::clamp(speed / 0.5f, -1.0f, 1.0f);
      chassis.applyCentralForce(forward * (-share * 0.01f * s.massKg * 9.81f));
    }
  }
};

// The wheels' rays as the engine casts them: the nearest solid thing, never the bus's own
// chassis nor a zone (Bullet's default raycaster stops at the first object of any kind).
class BareWheelRays final : public btVehicleRaycaster {
 public:
  explicit BareWheelRays(btCollisionWorld& world) : world_(&world) {}
  const btCollisionObject* chassis = nullptr;

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
      Ray(const btVector3& a, const btVector3& b, const btCollisionObject* skip)
          : ClosestRayResultCallback(a, b), skip_(skip) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != skip_ && o->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
      }
      const btCollisionObject* skip_;
    } ray(from, to, chassis);
    world_->rayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    return const_cast<btCollisionObject*>(ray.m_collisionObject);
  }

 private:
  btCollisionWorld* world_;
};

class BareBlock {
 public:
  BareBlock()
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_), rays_(world_) {
    const Block& b = CityBlock();
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);
    // The ground and the buildings: static rigid bodies, which Bullet puts to sleep.
    Static({0, -0.5f, 0}, {400, 1, 400});
    for (const Block::Box& s : b.statics) Static(s.centre, s.size);
    for (const Block::Box& z : b.zones) Zone(z.centre, z.size);
    for (const Block::Box& p : b.props) {
      btBoxShape* shape = Shape(p.size);
      btVector3 inertia;
      shape->calculateLocalInertia(20, inertia);
      auto body = std::make_unique<btRigidBody>(20, nullptr, shape, inertia);
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.centre.x, p.centre.y, p.centre.z)));
      body->setDamping(0, 0.05f);
      world_.addRigidBody(body.get());
      bodies_.push_back(std::move(body));
    }
    // The bus: a box body above its wheels, centre of mass 0.9 m up, as the controller builds it.
    const VehicleTuning& t = b.bus;
    const float h = b.busSize.y - 0.45f;
    btBoxShape* box = Shape({b.busSize.x, h, b.busSize.z});
    chassisShape_.addChildShape(
        btTransform(btQuaternion::getIdentity(), btVector3(0, 0.45f + h / 2 - t.centerOfMassHeightM, 0)), box);
    btVector3 inertia;
    chassisShape_.calculateLocalInertia(t.massKg, inertia);
    chassis_ = std::make_unique<btRigidBody>(t.massKg, nullptr, &chassisShape_, inertia);
    chassis_->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, t.centerOfMassHeightM, 0)));
    chassis_->setActivationState(DISABLE_DEACTIVATION);
    chassis_->setDamping(0, 0.05f);
    world_.addRigidBody(chassis_.get());
    rays_.chassis = chassis_.get();
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, chassis_.get(), &rays_);
    vehicle_->setCoordinateSystem(0, 1, 2);
    const float stiffness = 30, rest = 0.35f;
    const float y = t.wheelRadiusM + rest - 9.81f / (4 * stiffness) - t.centerOfMassHeightM;
    for (int i = 0; i < 4; ++i) {
      const float x = (i % 2 == 0 ? -1.0f : 1.0f) * t.trackM / 2;
      const float z = (i < 2 ? 1.0f : -1.0f) * t.wheelbaseM / 2;
      btWheelInfo& w = vehicle_->addWheel(btVector3(x, y, z), btVector3(0, -1, 0), btVector3(-1, 0, 0), rest,
                                          t.wheelRadiusM, tuning, i < 2);
      w.m_suspensionStiffness = stiffness;
      w.m_wheelsDampingCompression = 0.6f * 2 * std::sqrt(stiffness / 4);
      w.m_wheelsDampingRelaxation = 0.8f * 2 * std::sqrt(stiffness / 4);
      w.m_frictionSlip = t.grip;
      w.m_rollInfluence = 0.08f;
      w.m_maxSuspensionTravelCm = t.suspensionTravelM * 100.0f;
      w.m_maxSuspensionForce = t.massKg * 9.81f;
    }
    vehicle_->resetSuspension();
  }
  ~BareBlock() {
    for (int i = world_.getNumCollisionObjects() - 1; i >= 0; --i) {
      world_.removeCollisionObject(world_.getCollisionObjectArray()[i]);
    }
  }
  void Step() {
    // As the engine steps: the scripts' FixedUpdate (the bus's pedals, the props' pushes), the
    // wheels before Bullet integrates, the step, then the zones' enters from the manifolds.
    drive_.Step(CityBlock().bus, *vehicle_, *chassis_, kStep);
    for (size_t i = 0; i < bodies_.size(); ++i) {
      btRigidBody& prop = *bodies_[i];
      prop.setLinearVelocity(PropVelocity(static_cast<int>(i), prop.getWorldTransform().getOrigin(), prop.getLinearVelocity()));
      prop.activate();
    }
    vehicle_->updateAction(&world_, kStep);
    world_.stepSimulation(kStep, 0, kStep);
    std::vector<bool> inside(zones_.size(), false);
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      for (size_t z = 0; z < zones_.size(); ++z) {
        if (m->getBody0() == zones_[z] || m->getBody1() == zones_[z]) {
          const btCollisionObject* other = m->getBody0() == zones_[z] ? m->getBody1() : m->getBody0();
          if (other == chassis_.get()) inside[z] = true;
        }
      }
    }
    for (size_t z = 0; z < zones_.size(); ++z) {
      if (inside[z] && !busInside_[z]) ++crossings_;
      busInside_[z] = inside[z];
    }
  }
  int Crossings() const { return crossings_; }
  float BusKmh() const {
    const btVector3 forward = chassis_->getWorldTransform().getBasis() * btVector3(0, 0, 1);
    return std::fabs(chassis_->getLinearVelocity().dot(forward)) * 3.6f;
  }

 private:
  btBoxShape* Shape(Vector3 size) {
    shapes_.push_back(std::make_unique<btBoxShape>(btVector3(size.x / 2, size.y / 2, size.z / 2)));
    return shapes_.back().get();
  }
  void Static(Vector3 centre, Vector3 size) {
    auto body = std::make_unique<btRigidBody>(0, nullptr, Shape(size));
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z)));
    world_.addRigidBody(body.get());  // a static body goes in asleep
    bodies_statics_.push_back(std::move(body));
  }
  // A zone as the engine keeps one: a kinematic object without contact response, awake.
  void Zone(Vector3 centre, Vector3 size) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(Shape(size));
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z)));
    o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
    o->forceActivationState(DISABLE_DEACTIVATION);
    world_.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    zones_.push_back(o.get());
    busInside_.push_back(false);
    objects_.push_back(std::move(o));
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  BareWheelRays rays_;
  BareDrive drive_;
  std::vector<std::unique_ptr<btBoxShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_statics_;
  std::vector<const btCollisionObject*> zones_;
  std::vector<bool> busInside_;
  int crossings_ = 0;
  btCompoundShape chassisShape_;
  std::unique_ptr<btRigidBody> chassis_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
};

}  // namespace

// Both worlds step in the same run, taking turns going first; the ratio is the goal (< 1.15).
// Both buses must drive round the ring and through its zones: a bus standing still or
// crossing no zone would make the ratio measure something else, so the run fails then.
void BM_CityBlockStepEngineVsBareBullet(benchmark::State& state) {
  EngineBlock engine;
  BareBlock bare;
  for (int i = 0; i < 300; ++i) {  // the props get sliding, the buses get going
    engine.Step();
    bare.Step();
  }
  const int engineCrossingsBefore = engine.Crossings(), bareCrossingsBefore = bare.Crossings();
  double engineUs = 0, bareUs = 0, engineKmh = 0, bareKmh = 0;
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
    engineKmh += engine.BusKmh();
    bareKmh += bare.BusKmh();
  }
  const double n = static_cast<double>(state.iterations());
  const int engineCrossings = engine.Crossings() - engineCrossingsBefore;
  const int bareCrossings = bare.Crossings() - bareCrossingsBefore;
  state.counters["engine_us"] = engineUs / n;
  state.counters["bare_us"] = bareUs / n;
  state.counters["ratio"] = engineUs / bareUs;
  state.counters["engine_kmh"] = engineKmh / n;  // the mean over the timed steps
  state.counters["bare_kmh"] = bareKmh / n;
  state.counters["engine_zone_enters"] = engineCrossings;
  state.counters["bare_zone_enters"] = bareCrossings;
  if (engineKmh / n < 5 || bareKmh / n < 5 || engineCrossings == 0 || bareCrossings == 0) {
    state.SkipWithError("a bus stood still or crossed no zone: the two worlds did not do the same work");
  }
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
