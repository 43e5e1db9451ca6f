// Small scenes for the physics tests: ground, boxes, triggers, and a behaviour that writes
// every physics callback it gets with the step it came in.
#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

// One line per callback: "<id> enter <other object>", "... stay ...", "... exit ...",
// "<id> hit <collision tag>/<collider's own tag>".
struct ContactEntry {
  std::string id;
  std::string what;
  std::string other;
  std::uint64_t step;
  Collision collision;
};

class ContactLog : public Behaviour {
 public:
  std::vector<ContactEntry>* log = nullptr;
  std::string id = "log";

 protected:
  void OnTriggerEnter(Collider& other) override { Add("enter", other.GetGameObject().Name()); }
  void OnTriggerStay(Collider& other) override { Add("stay", other.GetGameObject().Name()); }
  void OnTriggerExit(Collider& other) override { Add("exit", other.GetGameObject().Name()); }
  void OnCollisionEnter(Collision& c) override {
    Add("hit", c.Tag() + "/" + c.collider->GetGameObject().Tag());
    log->back().collision = c;
  }

 private:
  void Add(const std::string& what, const std::string& other) {
    if (log) log->push_back({id, what, other, PhysicsWorld::Get().StepCount(), {}});
  }
};

class PhysicsTest : public EngineTest {
 public:  // the table cases build their scenes through these
  std::vector<ContactEntry> log;

  // One fixed step per frame.
  void Steps(int n) { Frames(n, 0.02f); }

  GameObject& Box(const std::string& name, Vector3 position, Vector3 size = Vector3::One()) {
    GameObject& g = GameObject::Create(name);
    g.GetTransform().SetPosition(position);
    g.AddComponent<BoxCollider>().SetSize(size);
    return g;
  }
  GameObject& Ground(float y = 0) {
    GameObject& g = Box("ground", {0, y - 0.5f, 0}, {200, 1, 200});
    g.SetTag("Ground");
    return g;
  }
  GameObject& Trigger(const std::string& name, Vector3 position, Vector3 size) {
    GameObject& g = Box(name, position, size);
    g.GetComponent<BoxCollider>()->SetTrigger(true);
    return g;
  }
  Rigidbody& Body(GameObject& g, float mass = 1, bool kinematic = false) {
    Rigidbody& rb = g.AddComponent<Rigidbody>();
    rb.SetMass(mass);
    rb.SetKinematic(kinematic);
    return rb;
  }
  ContactLog& Listen(GameObject& g, const std::string& id) {
    ContactLog& l = g.AddComponent<ContactLog>();
    l.log = &log;
    l.id = id;
    return l;
  }
  // The entries of one listener and kind.
  std::vector<ContactEntry> Of(const std::string& id, const std::string& what) const {
    std::vector<ContactEntry> out;
    for (const auto& e : log) {
      if (e.id == id && e.what == what) out.push_back(e);
    }
    return out;
  }
  int Count(const std::string& id, const std::string& what) const {
    return static_cast<int>(Of(id, what).size());
  }
};
