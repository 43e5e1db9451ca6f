/*
 * Breaks a small destructible prop by its timer, by a collision and by a tap, and checks what is
 * shown, hidden, heard and removed. MakeProp assembles the prop and hands back its OrgDestruction,
 * whose fields a test changes before the first step; SendRunner then slides a tagged body into it.
 * TimesBroken is the common measure, since whichever cause comes first must break the prop once
 * and no more. Steps are 0.02 s long, so the automatic break at 2 s falls at step 100.
 */
#include <gtest/gtest.h>

#include <string>

#include "MissionFixture.h"
#include "mission/OrgDestruction.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"

namespace {

// Tests that make several props in turn destroy each one before the next, because they all stand
// at the same spot.
class Props : public MissionTest {
 protected:
  // A bin-sized prop standing at `at`: a dynamic body with its box, a whole body, a light that
  // shows while it is whole, an effect and three chunks hidden until it breaks, and its sound.
  // `dressed` false leaves out the light, the effect and the sound.
  OrgDestruction& MakeProp(Vector3 at, bool dressed = true) {
    GameObject& prop = GameObject::Create("Prop");
    prop.GetTransform().SetPosition(at);
    prop.AddComponent<Rigidbody>().SetMass(20);
    BoxCollider& box = prop.AddComponent<BoxCollider>();
    box.SetSize({0.6f, 1.0f, 0.6f});
    // Half the height, so the prop's origin is at its base and `at` is the point it stands on.
    box.SetCenter({0, 0.5f, 0});
    OrgDestruction& breakable = prop.AddComponent<OrgDestruction>();
    breakable.Body = Child(prop, "Whole", {});
    if (dressed) {
      GameObject& light = Child(prop, "Light", {0, 1.2f, 0});
      // Hidden at first, so seeing it lit after a step proves that the prop itself switched it on.
      light.SetActive(false);
      breakable.HidingObjs.push_back(light);
      GameObject& fx = Child(prop, "Dust", {});
      fx.SetActive(false);
      breakable.FX = fx;
      prop.AddComponent<AudioSource>().clip = SoundSynth::Get(Sounds::Thud);
    }
    for (int i = 0; i < 3; ++i) {
      // Centres at 0.25, 0.55 and 0.85 m: with chunks 0.25 m high this leaves 0.05 m between
      // neighbours, so they don't overlap when they appear, and all fit inside the 1 m box.
      GameObject& chunk = Child(prop, "Chunk" + std::to_string(i), {0, 0.25f + 0.3f * static_cast<float>(i), 0});
      chunk.AddComponent<BoxCollider>().SetSize({0.25f, 0.25f, 0.25f});
      chunk.AddComponent<Rigidbody>().SetMass(3);
      chunk.SetActive(false);
      breakable.Chunks.push_back(chunk);
    }
    return breakable;
  }
  static GameObject& Child(GameObject& parent, const std::string& name, Vector3 local) {
    GameObject& c = GameObject::Create(name);
    c.GetTransform().SetParent(&parent.GetTransform(), false);
    c.GetTransform().SetLocalPosition(local);
    return c;
  }
  // A body without gravity sliding along +x at 3 m/s into the prop at the origin; the body's
  // object is tagged `bodyTag`, its collider's child object `colliderTag`.
  void SendRunner(const std::string& bodyTag, const std::string& colliderTag) {
    GameObject& runner = GameObject::Create("Runner");
    runner.SetTag(bodyTag);
    runner.GetTransform().SetPosition({-2, 0.6f, 0});
    Rigidbody& body = runner.AddComponent<Rigidbody>();
    body.SetMass(2000);
    body.SetUseGravity(false);
    GameObject& hitter = Child(runner, "Hitter", {});
    hitter.SetTag(colliderTag);
    hitter.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    Steps(1);
    body.SetVelocity({3, 0, 0});
  }
  NullAudioBackend& Heard() { return dynamic_cast<NullAudioBackend&>(AudioSystem::Get().Backend()); }
};

TEST_F(Props, APropWithTheInitialValuesBreaksByItselfAfterTwoSecondsAndGoesFifteenLater) {
  Ground();
  OrgDestruction& prop = MakeProp({0, 0, 0});
  Handle<GameObject> object = prop.GetGameObject();
  GameObject& light = *prop.HidingObjs[0];
  // `prop` and `light` are plain references and die with the object; `object` is the handle to ask
  // once removal is due.
  Steps(1);
  EXPECT_TRUE(light.ActiveSelf()) << "shown while whole";
  const float pitch = prop.GetComponent<AudioSource>()->pitch;
  EXPECT_GE(pitch, 0.7f);
  EXPECT_LE(pitch, 1.1f);
  // Forgets earlier sounds, so the single play counted below is the break's own.
  Heard().ClearPlays();

  Steps(97);  // 1.96 s
  EXPECT_EQ(prop.TimesBroken(), 0);
  // 98 steps so far make 1.96 s and these bring it to 2.04 s, so the break is caught between the
  // two.
  Steps(4);
  ASSERT_EQ(prop.TimesBroken(), 1);
  EXPECT_FALSE(light.ActiveSelf());
  EXPECT_TRUE(prop.FX->ActiveSelf());
  EXPECT_FALSE(prop.GetComponent<BoxCollider>()->IsEnabled());
  EXPECT_TRUE(prop.GetComponent<Rigidbody>()->IsKinematic());
  EXPECT_TRUE(prop.Body->ActiveSelf()) << "only a hit or a tap hides the whole body";
  EXPECT_EQ(Heard().Plays().size(), 1u);
  Steps(1);
  for (const Handle<GameObject>& chunk : prop.Chunks) {
    EXPECT_TRUE(chunk->ActiveSelf());
    const Vector3 v = chunk->GetComponent<Rigidbody>()->Velocity();
    // The prop is not rotated, so its backward axis is the world's -z.
    EXPECT_LT(v.z, -0.5f) << "pushed along its backward axis";
    EXPECT_GT(chunk->GetComponent<Rigidbody>()->AngularVelocity().Magnitude(), 0.01f);
  }

  Steps(740);  // 16.9 s after the start
  EXPECT_TRUE(object);
  // The prop broke at 2 s and is due to go at 17 s; the checks stand at 16.86 s and 17.06 s.
  Steps(10);
  EXPECT_FALSE(object) << "removed 15 s after it broke";
}

TEST_F(Props, ABrokenPropIsRemovedAfterItsOwnTimeOrKeptWhenAsked) {
  struct Case {
    bool destroyAfterTime;
    float seconds;
    int breakStep;    // the automatic break, 2 s
    int removedStep;  // -1: never
  };
  // Removal falls at the break plus the prop's own time: 3 s is 150 steps, giving 250, and 0.5 s
  // is 25 steps, giving 125. With removal turned off the time is ignored.
  const Case cases[] = {{true, 3, 100, 250}, {true, 0.5f, 100, 125}, {false, 3, 100, -1}};
  Ground();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    OrgDestruction& prop = MakeProp({0, 0, 0}, false);
    prop.DestroyAftertime = c.destroyAfterTime;
    prop.time = c.seconds;
    Handle<GameObject> object = prop.GetGameObject();
    // Looks three steps before the expected removal and, after six more, three steps past it. The
    // prop that is kept is watched for 1000 steps, or 20 s.
    const int until = c.removedStep < 0 ? 1000 : c.removedStep - 3;
    Steps(until);
    EXPECT_TRUE(object);
    EXPECT_EQ(prop.TimesBroken(), 1);
    Steps(6);
    EXPECT_EQ(static_cast<bool>(object), c.removedStep < 0);
    if (object) Object::Destroy(*object);
    Steps(1);
  }
}

TEST_F(Props, OnlyTheBodyTaggedPlayerBreaksAPropAndOnlyOnce) {
  struct Case {
    const char* name;
    const char* bodyTag;
    const char* colliderTag;
    bool breaks;
  };
  const Case cases[] = {
      {"the bus", "Player", "PlayerCollider", true},
      {"a body whose collider alone is tagged Player", "Untagged", "Player", false},
      {"another vehicle", "Vehicle", "Vehicle", false},
  };
  Ground();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrgDestruction& prop = MakeProp({0, 0, 0});
    // The waits below add up to about 2 s, so with the timer left on, a prop that should stay
    // whole could break by itself.
    prop.AutoDestroy = false;
    SendRunner(c.bodyTag, c.colliderTag);
    for (int i = 0; i < 40 && prop.TimesBroken() == 0; ++i) Steps(1);
    EXPECT_EQ(prop.TimesBroken(), c.breaks ? 1 : 0);
    EXPECT_EQ(prop.Body->ActiveSelf(), !c.breaks);
    Steps(60);
    EXPECT_EQ(prop.TimesBroken(), c.breaks ? 1 : 0) << "the runner goes on through the pieces";
    Object::Destroy(prop.GetGameObject());
    // The runner is looked up by name, so the old one must be gone before the next case makes
    // another.
    Object::Destroy(*GameObject::Find("Runner"));
    Steps(1);
  }
}

TEST_F(Props, AStaticColliderTaggedPlayerBreaksAPropThatFallsOnItAndTheGroundDoesNot) {
  GameObject& ground = Ground();
  // The slab's top is at y = 1 and its prop starts at 2, a fall of 1 m that takes less than half a
  // second; 60 steps are 1.2 s.
  GameObject& slab = Box("slab", {10, 0.5f, 0}, {2, 1, 2});
  slab.SetTag("Player");
  OrgDestruction& onGround = MakeProp({0, 0.5f, 0}, false);
  OrgDestruction& onSlab = MakeProp({10, 2, 0}, false);
  onGround.AutoDestroy = false;
  onSlab.AutoDestroy = false;
  Steps(60);
  EXPECT_EQ(onGround.TimesBroken(), 0) << ground.Tag();
  EXPECT_EQ(onSlab.TimesBroken(), 1);
}

TEST_F(Props, AHitBeforeTheAutomaticBreakBreaksThePropOnce) {
  Ground();
  OrgDestruction& prop = MakeProp({0, 0, 0});
  // 0.4 s in, plus at most 41 steps for the runner, comes to 1.22 s, so the hit lands before the
  // timer's 2 s.
  Steps(20);
  Heard().ClearPlays();
  SendRunner("Player", "PlayerCollider");
  for (int i = 0; i < 40 && prop.TimesBroken() == 0; ++i) Steps(1);
  ASSERT_EQ(prop.TimesBroken(), 1);
  Steps(120);  // past the automatic break
  EXPECT_EQ(prop.TimesBroken(), 1) << "the pieces are not blown apart a second time";
  EXPECT_EQ(Heard().Plays().size(), 1u);
}

TEST_F(Props, ATapBreaksThePropOnlyWhenAllowedAndOnlyOnce) {
  struct Case {
    bool breakByClick;
    int broken;
  };
  const Case cases[] = {{false, 0}, {true, 1}};
  Ground();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.breakByClick);
    OrgDestruction& prop = MakeProp({0, 0, 0});
    prop.AutoDestroy = false;
    prop.BreakByClick = c.breakByClick;
    Steps(1);
    // Delivers the tap straight to the component, with no pointer or camera involved.
    BehaviourMessages::MouseDown(prop);
    EXPECT_EQ(prop.TimesBroken(), c.broken);
    EXPECT_EQ(prop.Body->ActiveSelf(), c.broken == 0);
    // True for both cases: where tapping was allowed, the break has switched it off again, which
    // is why the second tap does nothing.
    EXPECT_FALSE(prop.BreakByClick);
    BehaviourMessages::MouseDown(prop);
    EXPECT_EQ(prop.TimesBroken(), c.broken) << "a second tap";
    Object::Destroy(prop.GetGameObject());
    Steps(1);
  }
}

TEST_F(Props, APropWithoutLightsEffectOrSoundStillBreaksCleanly) {
  Ground();
  OrgDestruction& prop = MakeProp({0, 0, 0}, false);
  // Starts listening after the prop is built, so an error counted below comes from its running or
  // breaking.
  LogCapture logs;
  Steps(110);
  EXPECT_EQ(prop.TimesBroken(), 1);
  EXPECT_TRUE(prop.Chunks[0]->ActiveSelf());
  EXPECT_EQ(logs.CountErrors(), 0);
}

}  // namespace
