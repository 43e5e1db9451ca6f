// The corner where a bus once went under the city, in the real "Gameplay" scene: mission 4
// with the Metro Glide, the right turn from the eastbound street into the southbound one at
// intersection (3, 2), and a walker stepping onto the zebra on its west side as the bus swings
// round. The bus, the walker and where each was going are taken from a recorded run.
//
// That walker used to be an unstoppable body. It caught the bus's front corner, turned it
// north against full right lock, walked on with it onto the corner sidewalk and, walking up
// the sidewalk beside it, pressed it sideways into the corner building until the building's
// contact flipped to point down and threw the bus through the ground. Whatever the walker
// does, the bus must stay on the road, never be put back, and drive on down the street.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "MissionScene.h"
#include "content/CityBuilder.h"
#include "content/GameplayTemplates.h"
#include "content/Scenes.h"
#include "game/MissionStatus.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "mission/AICharacterControl.h"
#include "mission/BusStopsParent.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneManager.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/HeldInput.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRecovery.h"

namespace {

// Steers for the point of `route` 7 m on from the one nearest the bus and holds `speed` on
// the pedals. Returns how much of the route is left past that nearest point.
float Follow(VehicleController& bus, const std::vector<Vector3>& route, float speed) {
  const Vector3 p = bus.GetTransform().Position();
  float best = std::numeric_limits<float>::infinity(), along = 0, total = 0;
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    const Vector3 ab{route[i + 1].x - route[i].x, 0, route[i + 1].z - route[i].z};
    const float length = ab.Magnitude();
    const Vector3 ap{p.x - route[i].x, 0, p.z - route[i].z};
    const float t = std::clamp(Vector3::Dot(ap, ab) / (length * length), 0.0f, 1.0f);
    const float d = (ap - ab * t).Magnitude();
    if (d < best) {
      best = d;
      along = total + t * length;
    }
    total += length;
  }
  const float wanted = std::min(total, along + 7.0f);
  Vector3 aim = route.back();
  float start = 0;
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    const float length = Vector3::Distance(route[i], route[i + 1]);
    if (wanted <= start + length) {
      aim = route[i] + (route[i + 1] - route[i]) * ((wanted - start) / length);
      break;
    }
    start += length;
  }
  const Vector3 f = bus.GetTransform().Forward();
  const Vector3 d{aim.x - p.x, 0, aim.z - p.z};
  const float degrees = std::atan2(f.z * d.x - f.x * d.z, f.x * d.x + f.z * d.z) * 180.0f / 3.14159265f;
  VehicleInput in;
  in.steer = std::clamp(degrees / 15.0f, -1.0f, 1.0f);  // positive turns right
  in.throttle = std::clamp(0.3f + 1.5f * (speed - bus.ForwardSpeed()), -1.0f, 1.0f);
  HoldInput(bus, in);
  return total - along;
}

class WalkerAtTheCorner : public MissionScene {};

TEST_F(WalkerAtTheCorner, ABusTurningRightAcrossTheZebraStaysOnTheRoadAndDrivesOn) {
  PreferenceStore::SetInt(PrefKeys::SelectedCar, 1);
  StartMission(4, 2);
  SendCrowdHome();
  VehicleController* bus = MissionStatus::Current().bus.Get();
  ASSERT_NE(bus, nullptr);
  HoldInput(*bus, VehicleInput{});  // the test takes the wheel
  VehicleRecovery& recovery = *bus->GetComponent<VehicleRecovery>();

  // Metres from the middle of the intersection. The walker is on the zebra 0.3 m off the west
  // kerb line, bound for the sidewalk up the west side of the street north of the
  // intersection, past the corner building.
  const Vector3 corner = CityBuilder::City().NodePosition({3, 2});
  const Vector3 walkerFrom = corner + Vector3{-6.8f, 0, -4.9f}, walkerTo = corner + Vector3{-10.1f, 0.15f, 22.0f};
  GameObject& walker = Object::Instantiate(GameplayTemplates::Pedestrian(), walkerFrom,
                                           Quaternion::LookRotation(walkerTo - walkerFrom));
  Frames(2);
  NavMeshAgent& agent = *walker.GetComponent<NavMeshAgent>();
  ASSERT_TRUE(agent.IsOnNavMesh());
  const float pace = agent.Speed();
  agent.SetSpeed(0);  // waits while the bus settles

  // The bus left of its lane's middle, swinging wide for the turn at 15 km/h.
  Transform& t = bus->GetTransform();
  t.SetPosition(corner + Vector3{-12.4f, 0.1f, -1.6f});
  t.SetRotation(Quaternion::Euler(0, 95, 0));
  Frames(60);
  Rigidbody& body = *bus->GetComponent<Rigidbody>();
  body.SetVelocity(t.Forward() * 4.3f);
  body.SetAngularVelocity({});
  agent.SetSpeed(pace);
  agent.SetDestination(walkerTo);

  // Round the corner into the southbound lane and 35 m down it.
  const std::vector<Vector3> route{corner + Vector3{-12.4f, 0, -1.6f}, corner + Vector3{-7.0f, 0, -3.1f},
                                   corner + Vector3{-3.25f, 0, -9.0f}, corner + Vector3{-3.25f, 0, -45.0f}};
  const Collider& chassis = *t.Find("Body")->GetGameObject().GetComponent<Collider>();
  const int resets = recovery.Resets();
  float lowest = std::numeric_limits<float>::infinity();
  bool met = false;
  float left = std::numeric_limits<float>::infinity();
  for (int f = 0; f < 60 * 25 && left > 1.0f; ++f) {
    left = Follow(*bus, route, 4.0f);
    Frames(1);
    lowest = std::min(lowest, t.Position().y);
    // The walker's capsule (0.3 m round) reaches the chassis's footprint.
    const Vector3 w = walker.GetTransform().Position();
    const Collider::Span along = chassis.SpanAlong(t.Forward()), across = chassis.SpanAlong(t.Right());
    const float a = Vector3::Dot(w, t.Forward()), b = Vector3::Dot(w, t.Right());
    met = met || (a > along.min - 0.3f && a < along.max + 0.3f && b > across.min - 0.3f && b < across.max + 0.3f);
  }
  EXPECT_TRUE(met) << "the bus reached the walker";
  // The bus's origin is on the road under its middle: on its wheels it is never more than a
  // few centimetres below the road's surface (y = 0), even on the kerb.
  EXPECT_GT(lowest, -0.25f) << "the bus sank into the road";
  EXPECT_EQ(recovery.Resets(), resets) << "the bus had to be put back";
  EXPECT_LT(left, 1.0f) << "the bus stopped short, at " << t.Position().x << ", " << t.Position().z;
}

}  // namespace
