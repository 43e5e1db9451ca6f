// Moving objects are drawn between their last two fixed-step poses; what moves per frame is
// drawn where it is.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/GameObject.h"
#include "platform/rendering/FigureRenderer.h"
#include "platform/rendering/MeshFactory.h"
#include "platform/rendering/MeshRenderer.h"
#include "render/logic/PoseInterpolator.h"

namespace {

// Moves its object 1 m along x every fixed step.
class Stepper : public Behaviour {
 protected:
  void FixedUpdate() override { GetTransform().Translate({1, 0, 0}, Space::World); }
};

// Moves its object 1 m along z every frame.
class Framer : public Behaviour {
 protected:
  void Update() override { GetTransform().Translate({0, 0, 1}, Space::World); }
};

class Interpolation : public EngineTest {
 protected:
  Interpolation() { engine().AddSystem(&poses); }
  ~Interpolation() override { engine().RemoveSystem(&poses); }
  MeshRenderer& Drawn(const std::string& name) {
    MeshRenderer& r = GameObject::Create(name).AddComponent<MeshRenderer>();
    r.SetMesh(MeshFactory::Box());
    return r;
  }
  PoseInterpolator poses;
};

}  // namespace

TEST_F(Interpolation, AnObjectMovedOnFixedStepsIsDrawnBetweenItsLastTwoPoses) {
  MeshRenderer& bus = Drawn("Bus");
  bus.GetGameObject().AddComponent<Stepper>();
  engine().Tick(0.02f);  // Start, first step: x = 1
  engine().Tick(0.02f);  // x = 2
  struct Case {
    float frameSeconds;
    float expectedX;  // drawn
    float actualX;    // where physics has it
  };
  // Frames of 0.01 s: every other frame runs a step, the others sit halfway into the next.
  const Case cases[] = {{0.01f, 1.5f, 2}, {0.01f, 2.0f, 3}, {0.01f, 2.5f, 3}, {0.005f, 2.75f, 3}, {0.005f, 3.0f, 4}};
  for (const Case& c : cases) {
    engine().Tick(c.frameSeconds);
    ASSERT_NEAR(bus.GetTransform().Position().x, c.actualX, 1e-4f);
    const Pose p = poses.PoseFor(bus, engine().FixedStepFraction());
    EXPECT_NEAR(p.position.x, c.expectedX, 1e-3f) << "fraction " << engine().FixedStepFraction();
  }
}

TEST_F(Interpolation, ObjectsThatMoveEachFrameOrStandStillAreDrawnWhereTheyAre) {
  MeshRenderer& camera = Drawn("Camera");
  camera.GetGameObject().AddComponent<Framer>();
  MeshRenderer& shelter = Drawn("Shelter");
  shelter.GetTransform().SetPosition({5, 0, 5});
  for (int i = 0; i < 5; ++i) engine().Tick(0.013f);
  EXPECT_EQ(poses.PoseFor(camera, engine().FixedStepFraction()).position, camera.GetTransform().Position());
  EXPECT_EQ(poses.PoseFor(shelter, engine().FixedStepFraction()).position, Vector3(5, 0, 5));

  // Teleported between steps (a respawn): drawn at its new place at once.
  shelter.GetTransform().SetPosition({-9, 0, 0});
  EXPECT_EQ(poses.PoseFor(shelter, engine().FixedStepFraction()).position, Vector3(-9, 0, 0));
}

TEST_F(Interpolation, ANewRendererStartsFromWhereItIsAndGoneOnesAreForgotten) {
  MeshRenderer& a = Drawn("A");
  a.GetGameObject().AddComponent<Stepper>();
  Frames(3, 0.02f);
  EXPECT_EQ(poses.TrackedCount(), 1);
  Object::Destroy(a.GetGameObject());
  engine().Tick(0.02f);
  poses.Prune();
  EXPECT_EQ(poses.TrackedCount(), 0);

  // Shown again after missing steps: no slide from where it was hidden.
  MeshRenderer& b = Drawn("B");
  Frames(2, 0.02f);
  b.GetGameObject().SetActive(false);
  Frames(3, 0.02f);
  b.GetTransform().SetPosition({40, 0, 0});
  b.GetGameObject().SetActive(true);
  engine().Tick(0.02f);
  engine().Tick(0.01f);
  EXPECT_EQ(poses.PoseFor(b, engine().FixedStepFraction()).position, Vector3(40, 0, 0));
}

TEST_F(Interpolation, AFigureIsABodyDrawnBetweenStepsAndWhatRidesOnABodyMovesWithIt) {
  GameObject& walker = GameObject::Create("Walker");
  walker.AddComponent<FigureRenderer>();
  walker.AddComponent<Stepper>();
  engine().Tick(0.02f);
  engine().Tick(0.02f);  // x = 2 after the second step
  engine().Tick(0.01f);  // halfway into the next
  const Pose drawn = poses.PoseFor(walker, engine().FixedStepFraction());
  EXPECT_NEAR(drawn.position.x, 1.5f, 1e-3f) << "between its last two step poses";
  GameObject& bench = GameObject::Create("Bench");
  EXPECT_EQ(poses.PoseFor(bench, 0.5f).position, Vector3::Zero()) << "not followed: where it is";

  // A camera 3 m behind a body turned 90 degrees keeps that place and look when the body is
  // drawn elsewhere and turned the other way.
  const Pose actual{{10, 0, 0}, Quaternion::Euler(0, 90, 0)};
  const Pose moved{{0, 0, 5}, Quaternion::Euler(0, -90, 0)};
  struct Case {
    Vector3 point;
    Vector3 carried;
  };
  const Case cases[] = {
      {{7, 2, 0}, {3, 2, 5}},    // behind the body (its back is -x when facing +x)
      {{10, 0, 0}, {0, 0, 5}},   // the body's own origin
      {{10, 0, 1}, {0, 0, 4}},   // on its left side, which now faces -z
  };
  for (const Case& c : cases) {
    const Vector3 p = Pose::Carry(actual, moved, c.point);
    EXPECT_NEAR(p.x, c.carried.x, 1e-4f);
    EXPECT_NEAR(p.y, c.carried.y, 1e-4f);
    EXPECT_NEAR(p.z, c.carried.z, 1e-4f);
  }
  const Vector3 look = Pose::Carry(actual, moved, Quaternion::Euler(0, 90, 0)) * Vector3::Forward();
  EXPECT_NEAR(look.x, -1.0f, 1e-4f) << "looking along the body as it did";
}
