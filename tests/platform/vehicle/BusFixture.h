// A bus built the way the game builds one, on a large flat ground, with the four buses of
// buses.json to run the driving cases on.
#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"
#include "content/BusCatalog.h"
#include "platform/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/HeldInput.h"
#include "platform/vehicle/VehicleController.h"

struct BusData {
  std::string name;
  VehicleTuning tuning;
  float lengthM = 12;
  float widthM = 2.5f;
  float heightM = 3.2f;
};

// The buses of the game's data file, read as the game reads them, with its body sizes.
inline std::vector<BusData> LoadBuses() {
  std::vector<BusData> out;
  for (const BusModel& b : BusCatalog::Buses()) out.push_back({b.name, b.drive, b.lengthM, b.widthM, b.heightM});
  return out;
}

class BusTest : public EngineTest {
 public:
  static constexpr float kClearanceM = 0.45f;  // ground to the bottom of the body

  // One fixed step per frame.
  void Steps(int n) { Frames(n, 0.02f); }
  void StepSeconds(float s) { Steps(static_cast<int>(s / 0.02f + 0.5f)); }

  // A static ground box whose top is y = 0, wide enough for minutes at top speed.
  GameObject& Ground(float sizeM = 10000) {
    GameObject& g = GameObject::Create("ground");
    g.GetTransform().SetPosition({0, -0.5f, 0});
    g.AddComponent<BoxCollider>().SetSize({sizeM, 1, sizeM});
    return g;
  }

  // The origin on the ground under the middle of the bus, the body box a child object, the
  // controller driven by the test's HoldInput.
  VehicleController& MakeBus(const BusData& d, Vector3 at = {}, float headingDegrees = 0) {
    GameObject& bus = GameObject::Create(d.name);
    bus.SetTag("Player");
    bus.SetLayer(Layers::kVehicle);
    bus.GetTransform().SetPosition(at);
    bus.GetTransform().SetRotation(Quaternion::Euler(0, headingDegrees, 0));
    bus.AddComponent<Rigidbody>().SetMass(d.tuning.massKg);
    GameObject& chassis = GameObject::Create("Body");
    chassis.GetTransform().SetParent(&bus.GetTransform(), false);
    chassis.SetTag("PlayerCollider");
    chassis.SetLayer(Layers::kVehicle);
    const float h = d.heightM - kClearanceM;
    BoxCollider& box = chassis.AddComponent<BoxCollider>();
    box.SetSize({d.widthM, h, d.lengthM});
    box.SetCenter({0, kClearanceM + h * 0.5f, 0});
    VehicleController& v = bus.AddComponent<VehicleController>();
    v.Tuning = d.tuning;
    return v;
  }

  static Rigidbody& Body(VehicleController& v) { return *v.GetComponent<Rigidbody>(); }
  static Vector3 Pos(VehicleController& v) { return v.GetTransform().Position(); }

  // Drives with `in` until the speed reaches `kmh` or `maxSeconds` run out; the seconds taken.
  float DriveUntil(VehicleController& v, VehicleInput in, float kmh, float maxSeconds) {
    HoldInput(v, in);
    int steps = 0;
    const int limit = static_cast<int>(maxSeconds / 0.02f);
    while (v.SpeedKmh() < kmh && steps < limit) {
      Steps(1);
      ++steps;
    }
    return static_cast<float>(steps) * 0.02f;
  }
};
