/*
 * Drives the engine frame by frame and checks when callbacks run, when handles turn null, how
 * destruction is deferred, how objects cross a scene load and when a transform counts as changed.
 * The lifecycle tests build objects through a Template, advance time with Tick, Frames or Seconds,
 * and compare the journal `j` that each Recorder writes to. Lifecycle, Handles and Objects are
 * aliases of one fixture, so they share its setup and the names only group the tests. Destroy
 * takes effect at the end of a frame, so a test has to tick once before it looks for the result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "TestSupport.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Handle.h"
#include "platform/SceneManager.h"
#include "platform/Template.h"

namespace {

// Keeps, in order, the entries that do not contain `what` anywhere. Filtering on "Update"
// therefore drops x.Update, x.FixedUpdate and x.LateUpdate together.
std::vector<std::string> Without(const std::vector<std::string>& all, const std::string& what) {
  std::vector<std::string> out;
  for (const auto& s : all) {
    if (s.find(what) == std::string::npos) out.push_back(s);
  }
  return out;
}

// A behaviour that only overrides Update, to show which lists call it.
class UpdateCounter : public Behaviour {
 public:
  int updates = 0;

 protected:
  void Update() override { ++updates; }
};

}  // namespace

using Lifecycle = EngineTest;

// The journal is cleared before each stage and compared whole, so an extra callback fails the test
// just as a missing one does.
TEST_F(Lifecycle, CallbacksRunInTheDocumentedOrder) {
  // Built through a template so the journal is set before the behaviour wakes.
  Template t("t", [this]() -> GameObject& {
    GameObject& g = GameObject::Create("g");
    Recorder& x = g.AddComponent<Recorder>();
    x.journal = &j;
    // Entries read as id, dot, callback. The tests that leave the id alone get entries beginning
    // with "r".
    x.id = "x";
    return g;
  });
  GameObject& copy = Object::Instantiate(t, {1, 2, 3}, Quaternion::Identity());
  EXPECT_EQ(copy.GetTransform().Position(), Vector3(1, 2, 3));
  // Awake and OnEnable have run by the time Instantiate returns, without any tick. Start is held
  // back until the first frame.
  EXPECT_EQ(j, (std::vector<std::string>{"x.Awake", "x.OnEnable"}));

  j.clear();
  engine().Tick(0.02f);  // exactly one fixed step
  EXPECT_EQ(j, (std::vector<std::string>{"x.Start", "x.FixedUpdate", "x.Update", "x.LateUpdate"}));

  j.clear();
  copy.SetActive(false);
  // OnDisable is written inside SetActive itself, before the next tick.
  EXPECT_EQ(j, (std::vector<std::string>{"x.OnDisable"}));
  engine().Tick(0.02f);
  // The one entry is still the OnDisable from before the tick.
  EXPECT_TRUE(j.size() == 1) << "an inactive object gets no frame callbacks";
  // Made active again so that destruction has an OnDisable to send before OnDestroy. The callbacks
  // of this switch are cleared away below.
  copy.SetActive(true);
  j.clear();
  Object::Destroy(copy);
  EXPECT_TRUE(j.empty()) << "destruction waits for the end of the frame";
  // A tick of zero seconds still runs a whole frame. The doomed object gets its frame updates
  // first, which is why they are filtered out before the comparison.
  engine().Tick(0.0f);
  EXPECT_EQ(Without(j, "Update"), (std::vector<std::string>{"x.OnDisable", "x.OnDestroy"}));
}

TEST_F(Lifecycle, InactiveObjectsWakeWhenFirstShown) {
  Template t("t", [this]() -> GameObject& {
    GameObject& g = GameObject::Create("g");
    // Switched off inside the builder, before the Recorder is added, so the copy has never been
    // active and its Awake is held back.
    g.SetActive(false);
    Recorder& x = g.AddComponent<Recorder>();
    x.journal = &j;
    return g;
  });
  GameObject& g = Object::Instantiate(t, {}, Quaternion::Identity());
  Frames(2);
  EXPECT_TRUE(j.empty());
  g.SetActive(true);
  // The first activation runs the postponed Awake and then OnEnable, both inside SetActive.
  EXPECT_EQ(j, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  engine().Tick(0.0f);
  // Only the third entry is checked, as the same frame adds its update entries after Start.
  EXPECT_EQ(j.at(2), "r.Start");
}

// Awake depends on the object being active, while OnEnable and Start also need the behaviour
// itself to be enabled.
TEST_F(Lifecycle, DisabledBehaviourAwakesButStartsOnlyWhenEnabled) {
  Template t("t", [this]() -> GameObject& {
    GameObject& g = GameObject::Create("g");
    Recorder& x = g.AddComponent<Recorder>();
    x.journal = &j;
    x.SetEnabled(false);
    return g;
  });
  GameObject& g = Object::Instantiate(t, {}, Quaternion::Identity());
  engine().Tick(0.0f);
  EXPECT_EQ(j, (std::vector<std::string>{"r.Awake"}));
  g.GetComponent<Recorder>()->SetEnabled(true);
  engine().Tick(0.0f);
  // There is no FixedUpdate here: ticks of zero seconds add no game time, so no fixed step falls
  // due.
  EXPECT_EQ(j, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(Lifecycle, FixedStepsFollowGameTimeAndStopAtTimeScaleZero) {
  Template t("t", [this]() -> GameObject& {
    GameObject& g = GameObject::Create("g");
    g.AddComponent<Recorder>().journal = &j;
    return g;
  });
  Object::Instantiate(t, {}, Quaternion::Identity());
  Seconds(1.0);
  // Counts over the whole journal, which is not cleared in this test, so the expected numbers are
  // running totals: 50, still 50, then 100.
  auto fixed = [&] { return std::count(j.begin(), j.end(), "r.FixedUpdate"); };
  // One second of game time at 0.02 s a step makes 50 steps.
  EXPECT_EQ(fixed(), 50);
  // At scale 0 frames go on but game time stands still, so the second that follows adds no steps.
  Time::SetTimeScale(0);
  Seconds(1.0);
  EXPECT_EQ(fixed(), 50);
  Time::SetTimeScale(1);
  Seconds(1.0);
  EXPECT_EQ(fixed(), 100);
}

TEST_F(Lifecycle, OnlyOverridingBehavioursStayInTheFrameLists) {
  GameObject& o = GameObject::Create("o");
  UpdateCounter& counter = o.AddComponent<UpdateCounter>();
  Frames(3);
  // Three frames give three calls: the new behaviour is updated from the first frame on, once in
  // each.
  EXPECT_EQ(counter.updates, 3);
}

TEST_F(Lifecycle, ChildrenFollowTheirParentsActivity) {
  GameObject& parent = GameObject::Create("parent");
  GameObject& child = GameObject::Create("child");
  child.GetTransform().SetParent(&parent.GetTransform());
  UpdateCounter& counter = child.AddComponent<UpdateCounter>();
  Frames(1);
  parent.SetActive(false);
  // Hiding the parent leaves the child's own flag true and changes only its state in the
  // hierarchy. That flag is what lets the child come back when the parent is shown again.
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(counter.IsActiveAndEnabled());
  Frames(2);
  // Still the single update from before the parent was hidden.
  EXPECT_EQ(counter.updates, 1);
  parent.SetActive(true);
  Frames(1);
  EXPECT_EQ(counter.updates, 2);
}

using Handles = EngineTest;

TEST_F(Handles, ReadNullOnceTheirTargetIsDestroyed) {
  GameObject& parent = GameObject::Create("parent");
  GameObject& child = GameObject::Create("child");
  child.GetTransform().SetParent(&parent.GetTransform());
  UpdateCounter& c = child.AddComponent<UpdateCounter>();
  Handle<GameObject> hp = parent, hc = child;
  Handle<UpdateCounter> hb = c;
  // A handle to a derived type converts to one of its base type, and the converted handle must
  // turn null with the same target.
  Handle<Behaviour> asBase = hb;
  // Only the parent is named, yet its child and the child's component go with it, as the four
  // handles and the empty scene show below.
  Object::Destroy(parent);
  EXPECT_TRUE(hp) << "alive until the end of the frame";
  engine().Tick(0.0f);
  EXPECT_FALSE(hp);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hb);
  EXPECT_FALSE(asBase);
  EXPECT_EQ(engine().ActiveScene().ObjectCount(), 0);
}

TEST_F(Handles, ComponentDestroyedAloneLeavesItsObject) {
  GameObject& o = GameObject::Create("o");
  Handle<UpdateCounter> h = o.AddComponent<UpdateCounter>();
  // Passing the component rather than its object destroys the component alone.
  Object::Destroy(*h);
  engine().Tick(0.0f);
  EXPECT_FALSE(h);
  EXPECT_EQ(o.GetComponent<UpdateCounter>(), nullptr);
  EXPECT_EQ(GameObject::Find("o"), &o);
}

// The delay of 1 s runs on game time: 0.9 s pass, 5 s at scale 0 add nothing, and 0.2 s more make
// 1.1 s, which is past it.
TEST_F(Handles, DelayedDestroyWaitsGameSeconds) {
  Handle<GameObject> h = GameObject::Create("o");
  Object::Destroy(*h, 1.0f);
  Seconds(0.9);
  EXPECT_TRUE(h);
  Time::SetTimeScale(0);
  Seconds(5);
  EXPECT_TRUE(h) << "a paused game does not advance the delay";
  Time::SetTimeScale(1);
  Seconds(0.2);
  EXPECT_FALSE(h);
}

using Objects = EngineTest;

// A behaviour that destroys and creates objects from its Update.
class Churner : public Behaviour {
 public:
  // Handles rather than pointers, because the list outlives its targets: a destroyed victim reads
  // as null in a later frame and is skipped.
  std::vector<Handle<GameObject>> victims;
  int made = 0;

 protected:
  void Update() override {
    for (auto& v : victims) {
      // The owner of this behaviour may be among the victims. Destroy waits for the end of the
      // frame, so the rest of this method still runs on a live object.
      if (v) Object::Destroy(*v);
    }
    GameObject& fresh = GameObject::Create("fresh");
    // The new object carries a Churner with no victims, which creates one more object in each
    // Update of its own, so the set keeps growing while frames run.
    fresh.AddComponent<Churner>();
    ++made;
  }
};

TEST_F(Objects, DestroyAndCreateDuringTheWalkAreSafe) {
  GameObject& a = GameObject::Create("a");
  Churner& churner = a.AddComponent<Churner>();
  for (int i = 0; i < 5; ++i) {
    GameObject& v = GameObject::Create("v" + std::to_string(i));
    // Each victim has an Update of its own, so the objects destroyed are ones the frame also has
    // to call.
    v.AddComponent<UpdateCounter>();
    churner.victims.emplace_back(v);
  }
  churner.victims.emplace_back(a);  // it destroys itself too
  // The first frame condemns "a" and the five victims. The later frames run on the Churners
  // created meanwhile.
  Frames(3);
  EXPECT_EQ(GameObject::Find("a"), nullptr);
  EXPECT_EQ(GameObject::Find("v0"), nullptr);
  EXPECT_NE(GameObject::Find("fresh"), nullptr);
}

TEST_F(Objects, FindSkipsInactiveAndFindsByTypeAndTag) {
  GameObject& hidden = GameObject::Create("hidden");
  hidden.AddComponent<UpdateCounter>();
  hidden.SetTag("Player");
  hidden.SetActive(false);
  // The hidden object has both the type and the tag, so a null result can only come from its being
  // inactive.
  EXPECT_EQ(Object::FindObjectOfType<UpdateCounter>(), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
  GameObject& shown = GameObject::Create("shown");
  UpdateCounter& c = shown.AddComponent<UpdateCounter>();
  shown.SetTag("Player");
  // The hidden object was created first and still exists, yet the search passes over it to the
  // active one.
  EXPECT_EQ(Object::FindObjectOfType<UpdateCounter>(), &c);
  EXPECT_EQ(GameObject::FindWithTag("Player"), &shown);
}

TEST_F(Objects, TransformHierarchyComposesAndLookAtIsSafe) {
  GameObject& parent = GameObject::Create("parent");
  GameObject& child = GameObject::Create("child");
  parent.GetTransform().SetPosition({10, 0, 0});
  parent.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
  // False means the world pose is not kept on attaching. The local position set next then decides
  // where the child is.
  child.GetTransform().SetParent(&parent.GetTransform(), false);
  child.GetTransform().SetLocalPosition({0, 0, 2});
  Vector3 p = child.GetTransform().Position();
  // A yaw of 90 degrees turns the child's local +z into world +x, so its offset of 2 gives 10 + 2
  // = 12 in x and 0 in z.
  EXPECT_NEAR(p.x, 12, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  child.GetTransform().SetParent(nullptr);  // keeps its world pose
  EXPECT_NEAR(child.GetTransform().Position().x, 12, 1e-4);
  Quaternion before = child.GetTransform().Rotation();
  // Looking at its own position gives no direction to turn to, so the rotation must stay exactly
  // as it was.
  child.GetTransform().LookAt(child.GetTransform().Position());
  EXPECT_EQ(child.GetTransform().Rotation(), before);
  child.GetTransform().LookAt(Vector3(12, 0, 10));
  Vector3 f = child.GetTransform().Forward();
  // From (12, 0, 0) to (12, 0, 10) the direction is pure +z.
  EXPECT_NEAR(f.z, 1, 1e-4);
}

// What a transform's LastChange() reading follows: every way its world pose or scale can
// change moves it on, and nothing else does (the physics skips the world pose of a collider
// whose reading is the same as at its last step).
TEST_F(Objects, ATransformsLastChangeMovesOnWithItsOwnPoseItsParentsAndItsAncestorsOnly) {
  // The tree is grand, then parent, then self and sibling under parent. The object named other
  // stands apart.
  GameObject& grand = GameObject::Create("grand");
  GameObject& parent = GameObject::Create("parent");
  GameObject& self = GameObject::Create("self");
  GameObject& sibling = GameObject::Create("sibling");
  GameObject& other = GameObject::Create("other");
  parent.GetTransform().SetParent(&grand.GetTransform());
  self.GetTransform().SetParent(&parent.GetTransform());
  sibling.GetTransform().SetParent(&parent.GetTransform());
  Transform& me = self.GetTransform();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool moves;
  };
  // The cases run in this order on the same objects, and each starts from what the one before
  // left. Self goes under other and then back under parent, so by the time other moves it is
  // unrelated again.
  const Case cases[] = {
      {"its position", [&] { me.SetPosition({1, 2, 3}); }, true},
      {"its local position", [&] { me.SetLocalPosition({1, 2, 3}); }, true},
      {"the same local position again", [&] { me.SetLocalPosition(me.LocalPosition()); }, true},
      {"its rotation", [&] { me.SetRotation(Quaternion::Euler(0, 30, 0)); }, true},
      {"its local rotation", [&] { me.SetLocalRotation(Quaternion::Euler(10, 0, 0)); }, true},
      {"its local scale", [&] { me.SetLocalScale({2, 2, 2}); }, true},
      {"a turn about itself", [&] { me.Rotate({0, 5, 0}); }, true},
      {"a turn about the world's axis", [&] { me.Rotate(Vector3::Up(), 5, Space::World); }, true},
      {"a step forward", [&] { me.Translate({0, 0, 1}); }, true},
      {"a look at a point", [&] { me.LookAt(Vector3{9, 0, 9}); }, true},
      {"its parent's position", [&] { parent.GetTransform().SetLocalPosition({0, 1, 0}); }, true},
      {"its grandparent's rotation", [&] { grand.GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0)); }, true},
      {"its grandparent's scale", [&] { grand.GetTransform().SetLocalScale({3, 3, 3}); }, true},
      {"another parent", [&] { me.SetParent(&other.GetTransform()); }, true},
      {"its old parent again, in place", [&] { me.SetParent(&parent.GetTransform(), false); }, true},
      {"a sibling's move", [&] { sibling.GetTransform().SetLocalPosition({5, 5, 5}); }, false},
      {"an unrelated object's move", [&] { other.GetTransform().SetPosition({7, 0, 0}); }, false},
      {"reading its pose", [&] { (void)me.Position(), (void)me.Rotation(), (void)me.LossyScale(); }, false},
  };
  for (const Case& c : cases) {
    const std::uint64_t before = me.LastChange();
    c.change();
    if (c.moves) {
      // Only an increase is required, not a step of one: how far a change moves the reading is
      // left open.
      EXPECT_GT(me.LastChange(), before) << c.what;
    } else {
      EXPECT_EQ(me.LastChange(), before) << c.what;
    }
  }
}

TEST_F(Objects, KeptObjectsSurviveSceneActivation) {
  SceneManager::Register("EngineTestEmpty", [](SceneBuild&) { GameObject::Create("newcomer"); });
  Handle<GameObject> kept = GameObject::Create("kept");
  Handle<GameObject> dropped = GameObject::Create("dropped");
  Object::DontDestroyOnLoad(*kept);
  // The load happens inside this call, so the handles can be checked at once without a tick.
  ASSERT_TRUE(SceneManager::LoadScene("EngineTestEmpty"));
  EXPECT_TRUE(kept);
  EXPECT_FALSE(dropped);
  EXPECT_NE(GameObject::Find("newcomer"), nullptr);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "EngineTestEmpty");
}

TEST_F(Objects, AKeptObjectTakesItsWholeTreeAndATreeParentedUnderItLaterFollows) {
  SceneManager::Register("EngineTestEmpty", [](SceneBuild&) {});
  Engine& engine = Engine::Current();
  Handle<GameObject> root = GameObject::Create("root");
  Handle<GameObject> child = GameObject::Create("child");
  Handle<GameObject> grandchild = GameObject::Create("grandchild");
  child->GetTransform().SetParent(&root->GetTransform());
  grandchild->GetTransform().SetParent(&child->GetTransform());
  Handle<GameObject> stays = GameObject::Create("stays");
  // Kept through the grandchild: the whole tree goes, from its root down.
  Object::DontDestroyOnLoad(*grandchild);
  // Root, child and grandchild, although only the grandchild was named.
  EXPECT_EQ(engine.PersistentScene().ObjectCount(), 3);
  EXPECT_EQ(engine.ActiveScene().ObjectCount(), 1) << "only 'stays' is left in the scene";

  // A tree of the scene set under a kept object joins the kept set, children and all.
  Handle<GameObject> later = GameObject::Create("later");
  Handle<GameObject> laterChild = GameObject::Create("laterChild");
  laterChild->GetTransform().SetParent(&later->GetTransform());
  later->GetTransform().SetParent(&child->GetTransform());
  // The three kept before plus later and laterChild. Both were created in the active scene and
  // left it on being attached, so its count stays at 1.
  EXPECT_EQ(engine.PersistentScene().ObjectCount(), 5);
  EXPECT_EQ(engine.ActiveScene().ObjectCount(), 1);

  ASSERT_TRUE(SceneManager::LoadScene("EngineTestEmpty"));
  for (const Handle<GameObject>* kept : {&root, &child, &grandchild, &later, &laterChild}) EXPECT_TRUE(*kept);
  EXPECT_FALSE(stays);
  // The way up from laterChild goes through later and child to root, so the links between the
  // objects survive the load as well.
  EXPECT_EQ(&laterChild->GetTransform().Root(), &root->GetTransform());
}
