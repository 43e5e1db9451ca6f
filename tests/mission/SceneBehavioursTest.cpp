/*
 * Runs small scene scripts one at a time on bare objects: markers and cameras that turn, a tracker
 * that hands on a target, and switches for an animation flag, root motion and a pair of cameras.
 * Most tests follow one pattern: change the input, run a frame or more, and read the transform or
 * field that the script wrote. They also take the input away, since these scripts run every frame
 * and must cope before their target exists and after it is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "mission/CutSceneCameraSccript.h"
#include "mission/ImageLookAt.h"
#include "mission/LookAt.h"
#include "mission/Paraglider.h"
#include "mission/PlayerTracker.h"
#include "mission/RootMotionOff.h"
#include "mission/TuneCameraPosition.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/characters/CameraTarget.h"
#include "platform/characters/CarMotor.h"
#include "platform/characters/WalkingCharacter.h"

namespace {

// Turning toward a zero-length direction can yield NaN, which would spread through the transform,
// so every component is checked.
bool Finite(Quaternion q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// How closely `t` faces along `direction`: 1 when exactly.
float Facing(const Transform& t, Vector3 direction) { return Vector3::Dot(t.Forward(), direction.Normalized()); }

// Holds no state of its own; it lends the engine set-up and one test body shared by two scripts.
class SceneBehaviours : public EngineTest {
 protected:
  // LookAt and the stop cameras' script share one rule: turn to the target while there is one.
  template <class Script>
  void TurnsToItsTargetAndSkipsWithout();
};

TEST_F(SceneBehaviours, AMarkerWaitsForTheBusFacesItsWayAndFindsANewOne) {
  GameObject& marker = GameObject::Create("Marker");
  ImageLookAt& look = marker.AddComponent<ImageLookAt>();
  const Quaternion before = marker.GetTransform().Rotation();
  Frames(3);
  EXPECT_EQ(ImageLookAt::instance.Get(), &look);
  // Compared exactly, not within a tolerance: the marker must not have been written to at all.
  EXPECT_TRUE(marker.GetTransform().Rotation() == before) << "nothing to face before the bus exists";

  auto makeBus = [](float yaw) -> GameObject& {
    GameObject& bus = GameObject::Create("Bus");
    bus.SetTag("PlayerCar");
    // Placed so that facing like the bus differs from facing toward it. At yaw 90 the bus's
    // forward is +x, while the way from the marker to it, (30, 0, -4), gives a Facing of about
    // 0.991, below the 0.9999 asked for.
    bus.GetTransform().SetPosition({30, 0, -4});
    bus.GetTransform().SetEulerAngles({0, yaw, 0});
    return bus;
  };
  GameObject& bus = makeBus(90);
  Frames(1);
  EXPECT_GT(Facing(marker.GetTransform(), bus.GetTransform().Forward()), 0.9999f);

  // A bus on its nose: its forward is the world's up, and the marker still gets a rotation.
  bus.GetTransform().SetEulerAngles({-90, 0, 0});
  // Confirms that the awkward case is really reached: the forward is parallel to the usual up
  // vector, so the two alone don't fix a rotation.
  ASSERT_GT(std::fabs(bus.GetTransform().Forward().y), 0.999f);
  Frames(1);
  EXPECT_TRUE(Finite(marker.GetTransform().Rotation()));
  EXPECT_GT(Facing(marker.GetTransform(), bus.GetTransform().Forward()), 0.999f);

  Object::Destroy(bus);
  // Frames with no bus at all: the marker must neither follow the destroyed one nor lose its valid
  // rotation.
  Frames(2);
  EXPECT_TRUE(Finite(marker.GetTransform().Rotation()));
  GameObject& next = makeBus(-45);
  Frames(1);
  EXPECT_GT(Facing(marker.GetTransform(), next.GetTransform().Forward()), 0.9999f) << "the next bus is found";
}

// Takes any script with a `target` field that accepts a GameObject. The steps build on one
// another, because the last direction faced is what the later checks compare with.
template <class Script>
void SceneBehaviours::TurnsToItsTargetAndSkipsWithout() {
  GameObject& eye = GameObject::Create("Eye");
  eye.GetTransform().SetPosition({0, 5, 0});
  Script& script = eye.AddComponent<Script>();
  Frames(2);
  EXPECT_TRUE(Finite(eye.GetTransform().Rotation()));
  // A new object faces +z, so this holds only if the script left the rotation alone.
  EXPECT_GT(Facing(eye.GetTransform(), Vector3::Forward()), 0.9999f) << "untouched without a target";

  GameObject& target = GameObject::Create("Target");
  target.GetTransform().SetPosition({10, 5, 0});
  script.target = target;
  Frames(1);
  EXPECT_GT(Facing(eye.GetTransform(), {1, 0, 0}), 0.9999f);
  target.GetTransform().SetPosition({0, 0, -10});
  Frames(1);
  // From the eye at (0, 5, 0) to the target at (0, 0, -10): the turn includes the pitch down, not
  // just the yaw.
  EXPECT_GT(Facing(eye.GetTransform(), {0, -5, -10}), 0.9999f);

  // On top of the eye there is no direction to look in: the last one stays.
  target.GetTransform().SetPosition({0, 5, 0});
  Frames(1);
  EXPECT_TRUE(Finite(eye.GetTransform().Rotation()));
  EXPECT_GT(Facing(eye.GetTransform(), {0, -5, -10}), 0.9999f);

  Object::Destroy(target);
  // After the target is destroyed, `script.target` must read as empty; these frames would
  // otherwise use a dead object.
  Frames(2);
  EXPECT_TRUE(Finite(eye.GetTransform().Rotation()));
}

TEST_F(SceneBehaviours, ALookAtTurnsToItsTargetAndSkipsFramesWithoutOne) { TurnsToItsTargetAndSkipsWithout<LookAt>(); }

TEST_F(SceneBehaviours, AStopCameraTurnsToItsTargetAndSkipsFramesWithoutOne) {
  TurnsToItsTargetAndSkipsWithout<CutSceneCameraSccript>();
}

TEST_F(SceneBehaviours, TheCameraTargetFollowsTheCharacterOrTheCarItSitsIn) {
  GameObject& holder = GameObject::Create("CamTarget");
  CameraTarget& camTarget = holder.AddComponent<CameraTarget>();
  GameObject& walker = GameObject::Create("Walker");
  WalkingCharacter& character = walker.AddComponent<WalkingCharacter>();
  GameObject& car = GameObject::Create("Car");
  PlayerTracker& tracker = GameObject::Create("Tracker").AddComponent<PlayerTracker>();
  tracker.camTarget = camTarget;
  // The tracker already has its camera target but no character, so it must skip its work without
  // clearing or setting anything.
  Frames(2);
  EXPECT_EQ(camTarget.target.Get(), nullptr) << "no character yet: nothing changes";
  tracker.playerController = character;
  Frames(1);
  EXPECT_EQ(camTarget.target.Get(), &walker);
  // Sitting in a car makes the car the thing to follow; SitIn(nullptr) below is the way out again.
  // Either change has to show within one frame.
  character.SitIn(&car);
  Frames(1);
  EXPECT_EQ(camTarget.target.Get(), &car);
  character.SitIn(nullptr);
  Frames(1);
  EXPECT_EQ(camTarget.target.Get(), &walker);
}

TEST_F(SceneBehaviours, TheParagliderRisesOnlyAboveFiveMetresASecond) {
  auto wing = std::make_shared<AnimatorController>();
  wing->AddParameter("Rise", AnimatorController::ParameterType::Bool);
  wing->AddState({"Glide", 1.0f, true, 1.0f, {}});
  GameObject& car = GameObject::Create("Car");
  // On the same object as the Paraglider, which is given no other link to its motor; the wing's
  // animator is on another object and is assigned by hand.
  CarMotor& motor = car.AddComponent<CarMotor>();
  Animator& animator = GameObject::Create("Wing").AddComponent<Animator>();
  animator.SetController(wing);
  Paraglider& glider = car.AddComponent<Paraglider>();
  glider.paraglider = animator;
  struct Case {
    float speed;
    bool rise;
  };
  // The expected value flips from case to case, so a flag left over from the one before would be
  // caught. Exactly 5.0 comes after a true and must turn it off: the limit itself doesn't count as
  // rising.
  const Case cases[] = {{0, false}, {5.5f, true}, {5.0f, false}, {12, true}, {4.99f, false}};
  for (const Case& c : cases) {
    motor.SetSpeed(c.speed);
    Frames(1);
    EXPECT_EQ(animator.GetBool("Rise"), c.rise) << c.speed;
  }
  // Without its motor the wing is left as it is.
  Object::Destroy(motor);
  // The motor was last at 4.99, which would write false. The flag is set to true by hand after
  // this frame, so its staying true shows that the glider no longer writes to it.
  Frames(1);
  animator.SetBool("Rise", true);
  Frames(2);
  EXPECT_TRUE(animator.GetBool("Rise"));
}

TEST_F(SceneBehaviours, RootMotionIsOffWhileItsStatePlaysAndOnAfter) {
  auto people = std::make_shared<AnimatorController>();
  const int sit = people->AddParameter("Sit", AnimatorController::ParameterType::Bool);
  const int idle = people->AddState({"Idle", 1.0f, true, 1.0f, {}});
  const int seated = people->AddState({"Seated", 1.0f, true, 1.0f, {}});
  // The pair of transitions watches the same parameter in opposite senses, so setting "Sit" moves
  // to the seated state and clearing it moves back, each over a 0.1 s blend.
  people->AddTransition({idle, seated, {{sit, AnimatorController::ConditionMode::If, 0}}, 0.1f, false, 1.0f});
  people->AddTransition({seated, idle, {{sit, AnimatorController::ConditionMode::IfNot, 0}}, 0.1f, false, 1.0f});
  // The controller takes a factory, not an instance, and the behaviour belongs to the seated state
  // alone; the idle state leaves root motion as it is.
  people->AddBehaviour(seated, [] { return std::make_unique<RootMotionOff>(); });
  Animator& animator = GameObject::Create("Walker").AddComponent<Animator>();
  animator.SetController(people);
  // Set by hand so that there is something to switch off; the behaviour must bring it back when
  // the state ends.
  animator.applyRootMotion = true;
  Frames(2);
  EXPECT_TRUE(animator.applyRootMotion);
  animator.SetBool("Sit", true);
  Frames(12);  // past the 0.1 s blend
  EXPECT_FALSE(animator.applyRootMotion);
  animator.SetBool("Sit", false);
  // Waits out the blend back as well, so the check doesn't depend on the moment within it at which
  // root motion returns.
  Frames(12);
  EXPECT_TRUE(animator.applyRootMotion);
}

TEST_F(SceneBehaviours, TheTuningCameraSwapsWithTheMainOneAndBack) {
  GameObject& main = GameObject::Create("MainCam");
  GameObject& tune = GameObject::Create("TuneCam");
  // The swap starts with the main camera on and this one off, so both calls below have a visible
  // effect on both cameras.
  tune.SetActive(false);
  TuneCameraPosition& swap = GameObject::Create("Tuning").AddComponent<TuneCameraPosition>();
  swap.MainCam = main;
  swap.TuneCam = tune;
  // Called directly with no frame run between, so the swap must be done by the time the call
  // returns.
  swap.TuneCamStart();
  EXPECT_FALSE(main.ActiveSelf());
  EXPECT_TRUE(tune.ActiveSelf());
  swap.TuneCamComplete();
  EXPECT_TRUE(main.ActiveSelf());
  EXPECT_FALSE(tune.ActiveSelf());
}

}  // namespace
