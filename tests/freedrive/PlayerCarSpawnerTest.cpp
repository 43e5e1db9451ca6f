/*
 * Runs the player car spawner in a test engine and checks which bus it makes, where the bus
 * stands, whether traffic is switched on and what paint the bus wears. Preferences are written
 * first, then Make builds the spawner while its object is inactive and activates it, which is when
 * the spawning happens. The tests then read SpawnedCar, the scene's objects and the materials on
 * the bus body. Tests that loop over cases destroy what they made and run a frame before the next
 * one. The last test calls the painting code directly, with an engine and a preference store of
 * its own.
 */
#include "freedrive/PlayerCarSpawner.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "content/GameMeshes.h"
#include "game/PrefKeys.h"
#include "game/SavedIndex.h"
#include "game/SavedPaint.h"
#include "platform/Debug.h"
#include "platform/rendering/MeshFactory.h"
#include "platform/rendering/MeshRenderer.h"

namespace {

// Three buses, each a root with a bus body below it whose template materials are yellow, and
// the scene's traffic object, left inactive.
class Spawner : public EngineTest {
 protected:
  // The host stays inactive until the car list and traffic reference are set, so the component
  // does not wake with empty fields. Activating it spawns the bus at once: callers read SpawnedCar
  // without running a frame. Preferences a case needs must therefore be stored before this call.
  PlayerCarSpawner& Make() {
    traffic_ = &GameObject::Create("traffic");
    traffic_->SetActive(false);
    GameObject& o = GameObject::Create("spawner");
    o.SetActive(false);
    PlayerCarSpawner& s = o.AddComponent<PlayerCarSpawner>();
    for (int i = 0; i < 3; ++i) s.PlayerCars.push_back(Bus(i));
    s.Traffic = *traffic_;
    o.SetActive(true);
    return s;
  }
  // The renderer sits on a child, so painting has to search below the root. The lambda captures
  // the fixture to reach body_ and templateMaterials_, and all three buses are given the same
  // material objects.
  Template Bus(int i) {
    return Template("bus" + std::to_string(i), [this, i]() -> GameObject& {
      GameObject& root = GameObject::Create("bus" + std::to_string(i));
      GameObject& model = GameObject::Create("Model");
      model.GetTransform().SetParent(&root.GetTransform(), false);
      MeshRenderer& r = model.AddComponent<MeshRenderer>();
      r.SetMesh(body_);
      r.SetSharedMaterials(templateMaterials_);
      return root;
    });
  }
  MeshRenderer& BodyOf(PlayerCarSpawner& s) { return *s.SpawnedCar->GetComponentInChildren<MeshRenderer>(true); }

  GameObject* traffic_ = nullptr;
  std::shared_ptr<const Mesh> body_ = GameMeshes::BusBody();
  // Slot order matters: 0 is the body, 1 the glass, 2 the neon, and the tests read them by these
  // numbers. No test expects opaque yellow on a spawned bus, so a slot left unpainted fails.
  std::vector<std::shared_ptr<Material>> templateMaterials_{
      std::make_shared<Material>("tBody", Color(1, 1, 0, 1)), std::make_shared<Material>("tGlass", Color(1, 1, 0, 1)),
      std::make_shared<Material>("tNeon", Color(1, 1, 0, 1))};
};

}  // namespace

TEST_F(Spawner, MakesTheSavedBusAtTheStartPoseAndFallsBackToBusZeroForABadIndex) {
  struct Case {
    int saved;  // -100: no key
    const char* bus;
    bool error;
  };
  // With three buses the valid indices are 0 to 2, so 3 is the first one too high and -1 the first
  // too low. A missing key also gives bus0, but without an error.
  const Case cases[] = {{-100, "bus0", false}, {2, "bus2", false}, {3, "bus0", true}, {-1, "bus0", true},
                        {99, "bus0", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    // The case without a key has to run first, because the loop never removes the key once a later
    // case has stored it.
    if (c.saved != -100) PreferenceStore::SetInt(PrefKeys::SelectedCar, c.saved);
    LogCapture log;
    PlayerCarSpawner& s = Make();
    ASSERT_TRUE(s.SpawnedCar);
    EXPECT_EQ(s.SpawnedCar->Name(), c.bus);
    EXPECT_EQ(log.CountErrors(), c.error ? 1 : 0);
    if (c.error) {
      EXPECT_TRUE(log.ContainsError("SelectedCar " + std::to_string(c.saved)));
    }
    // The default of -100 makes a key that is still absent read back as c.saved in the first case.
    EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::SelectedCar, -100), c.saved) << "nothing is written back";
    const Transform& t = s.SpawnedCar->GetTransform();
    EXPECT_EQ(t.Position(), Vector3(-188.8f, 1, 103.4f));
    EXPECT_NEAR(Vector3::Dot(t.Forward(), Vector3(-1, 0, 0)), 1.0f, 1e-5f) << "turned -90 degrees: facing -x";
    // The bus and the traffic object are destroyed separately from the spawner. The frame comes
    // last, since s.SpawnedCar is still read after the spawner's object has been passed to
    // Destroy.
    Object::Destroy(s.GetGameObject());
    Object::Destroy(*s.SpawnedCar);
    Object::Destroy(*traffic_);
    Frames(1);
  }
}

TEST_F(Spawner, TrafficRunsOnlyWhenTheSettingIsExactlyOne) {
  struct Case {
    int traffic;  // -1: no key
    bool on;
  };
  // The value 2 tells an exact comparison with 1 from a test for nonzero.
  for (const Case c : {Case{-1, false}, Case{0, false}, Case{2, false}, Case{1, true}}) {
    if (c.traffic >= 0) PreferenceStore::SetInt(PrefKeys::Traffic, c.traffic);
    PlayerCarSpawner& s = Make();
    EXPECT_EQ(traffic_->ActiveSelf(), c.on) << "Traffic " << c.traffic;
    int traffics = 0;
    // Objects already being destroyed are skipped, so leftovers of an earlier case cannot raise
    // the count.
    for (const auto& o : engine().ActiveScene().Objects()) traffics += o->Name() == "traffic" && !o->IsDestroying();
    EXPECT_EQ(traffics, 1) << "the scene's traffic is switched on, not copied";
    Object::Destroy(s.GetGameObject());
    Object::Destroy(*s.SpawnedCar);
    Object::Destroy(*traffic_);
    Frames(1);
  }
}

TEST_F(Spawner, TheDrivenBusWearsItsSavedPaintWithThePaintShopsDefaults) {
  PreferenceStore::SetInt(PrefKeys::Default, 1);  // the paint shop has opened before
  PreferenceStore::SetInt(PrefKeys::SelectedCar, 1);
  // One colour channel is stored for each part and the others read 0, which is why red 0.8 alone
  // gives a body of (0.8, 0, 0).
  PreferenceStore::SetFloat(PrefKeys::PaintKey(1, PrefKeys::RedMat), 0.8f);
  PreferenceStore::SetFloat(PrefKeys::PaintKey(1, PrefKeys::MetalMat), 0.6f);
  PreferenceStore::SetFloat(PrefKeys::PaintKey(1, PrefKeys::GlassB), 0.4f);
  PreferenceStore::SetFloat(PrefKeys::PaintKey(1, PrefKeys::neonG), 1.0f);
  PlayerCarSpawner& s = Make();
  MeshRenderer& body = BodyOf(s);
  EXPECT_EQ(body.MaterialFor(0)->GetColor(), Color(0.8f, 0, 0, 1));
  EXPECT_EQ(body.MaterialFor(0)->GetFloat("_Glossiness"), 1.0f) << "absent gloss reads 1";
  EXPECT_EQ(body.MaterialFor(0)->GetFloat("_Metallic"), 0.6f);
  EXPECT_EQ(body.MaterialFor(1)->GetColor(), Color(0, 0, 0.4f, 0.5f)) << "absent glass opacity reads 0.5";
  EXPECT_EQ(body.MaterialFor(2)->GetColor(), Color(0, 1, 0, 1));
  // The spawner also keeps the values it read in its own fields, defaults included.
  EXPECT_EQ(s.Glossiness, 1.0f);
  EXPECT_EQ(s.gA, 0.5f);
  EXPECT_EQ(s.R, 0.8f);
  // Paint must go on the spawned bus's own materials. Painting the shared ones would recolour
  // every bus made from these templates.
  EXPECT_EQ(templateMaterials_[0]->GetColor(), Color(1, 1, 0, 1)) << "the template keeps its own materials";
}

TEST_F(Spawner, BeforeTheFirstVisitToThePaintShopTheBusWearsTheFirstRunPalette) {
  struct Case {
    int vehicle;
    Color body;
    Color neon;
  };
  const Case cases[] = {{1, {0.3f, 0, 0, 1}, {1, 0, 0, 1}}, {2, {0, 0, 0.3f, 1}, {0, 0, 1, 1}}};
  for (const Case& c : cases) {
    PreferenceStore::SetInt(PrefKeys::SelectedCar, c.vehicle);
    PlayerCarSpawner& s = Make();
    MeshRenderer& body = BodyOf(s);
    EXPECT_EQ(body.MaterialFor(0)->GetColor(), c.body) << "vehicle " << c.vehicle;
    EXPECT_EQ(body.MaterialFor(2)->GetColor(), c.neon);
    EXPECT_EQ(body.MaterialFor(1)->GetColor(), Color(0, 0, 0, 0.5f)) << "the glass keeps its opacity";
    // If spawning set this key, the second case would read saved paint instead of the palette.
    EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Default, 0), 0) << "nothing is written";
    Object::Destroy(s.GetGameObject());
    Object::Destroy(*s.SpawnedCar);
    Object::Destroy(*traffic_);
    Frames(1);
  }
}

TEST(SavedPaintOnABus, PaintsEveryBusBodyAndNothingElse) {
  auto prefs = PreferenceDatabase::OpenInMemory();
  PreferenceStore::Use(prefs.get());
  {
    // The inner scope ends the engine while the store is still in use; only then is the store
    // detached, before prefs itself goes away.
    Engine engine;
    PreferenceStore::SetFloat(PrefKeys::PaintKey(4, PrefKeys::BlueMat), 0.5f);
    GameObject& bus = GameObject::Create("bus");
    MeshRenderer& body = bus.AddComponent<MeshRenderer>();
    body.SetMesh(GameMeshes::BusBody());
    GameObject& wheel = GameObject::Create("wheel");
    wheel.GetTransform().SetParent(&bus.GetTransform(), false);
    MeshRenderer& tyre = wheel.AddComponent<MeshRenderer>();
    tyre.SetMesh(MeshFactory::Wheel());
    tyre.SetSharedMaterial(std::make_shared<Material>("tyre", Color::Black()));
    // The result is the number of bodies painted: 1 here, although the wheel below the bus has a
    // renderer too.
    EXPECT_EQ(SavedPaint::ApplyToBus(bus, 4), 1);
    EXPECT_EQ(body.MaterialFor(0)->GetColor(), Color(0, 0, 0.5f, 1));
    EXPECT_EQ(tyre.MaterialFor(0)->GetColor(), Color::Black());
    // The wheel's parent is a bus body, so 0 also shows that the search does not climb upwards.
    EXPECT_EQ(SavedPaint::ApplyToBus(wheel, 4), 0) << "no bus body there";
  }
  PreferenceStore::Use(nullptr);
}
