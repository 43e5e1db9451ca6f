// Materials and the renderer's shared and own copies: the paint shop tints one bus's
// materials, and every renderer of that material must show it.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "content/GameMeshes.h"
#include "platform/GameObject.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"

// The unnamed GetColor and the "_Color" property must read the same value, so the constructor's
// colour has to reach both.
TEST(MaterialProperties, StandardPropertiesStartAtTheLitShadersDefaults) {
  Material m("Paint", {0.2f, 0.4f, 0.6f, 1});
  EXPECT_EQ(m.GetColor(), Color(0.2f, 0.4f, 0.6f, 1));
  EXPECT_EQ(m.GetColor("_Color"), m.GetColor());
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color::Black());
  EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.5f);
  EXPECT_FLOAT_EQ(m.GetFloat("_Metallic"), 0.0f);
  EXPECT_FALSE(m.IsTransparent());
}

// An unset property reads as black or 0, which is also a legal stored value. HasColor and HasFloat
// are therefore the way to tell "never written" from "written as black or 0".
TEST(MaterialProperties, NamedPropertiesKeepWhatWasLastWrittenAndUnsetOnesReadEmpty) {
  Material m;
  m.SetColor("_Color", {1, 0, 0, 0.5f});
  m.SetFloat("_Glossiness", 0.9f);
  m.SetFloat("_Glossiness", 0.1f);
  m.SetColor("_RimColor", {0, 1, 0, 1});
  EXPECT_EQ(m.GetColor(), Color(1, 0, 0, 0.5f));
  EXPECT_TRUE(m.IsTransparent()) << "glass with opacity under 1 draws blended";
  EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.1f);
  EXPECT_EQ(m.GetColor("_RimColor"), Color(0, 1, 0, 1));
  EXPECT_TRUE(m.HasColor("_RimColor"));
  EXPECT_FALSE(m.HasFloat("_Never"));
  EXPECT_EQ(m.GetColor("_Never"), Color::Black());
  EXPECT_FLOAT_EQ(m.GetFloat("_Never"), 0.0f);
}

using RendererMaterials = EngineTest;

// Both renderers hold the same Material object, so an edit through the pointer reaches them
// without another call. MaterialFor is asked again after each step because what a slot resolves to
// can change.
TEST_F(RendererMaterials, ASharedMaterialShowsOnEveryRendererAndAnOwnCopyOnOneAlone) {
  auto body = std::make_shared<Material>("BusPaint", Color::White());
  GameObject& a = GameObject::Create("BusA");
  GameObject& b = GameObject::Create("BusB");
  MeshRenderer& ra = a.AddComponent<MeshRenderer>();
  MeshRenderer& rb = b.AddComponent<MeshRenderer>();
  ra.SetSharedMaterial(body);
  rb.SetSharedMaterial(body);

  body->SetColor({1, 0, 0, 1});
  EXPECT_EQ(ra.MaterialFor(0)->GetColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(rb.MaterialFor(0)->GetColor(), Color(1, 0, 0, 1));

  // GetMaterial is more than a getter: the first call gives this renderer its own copy for the
  // slot. From then on edits to the shared material no longer reach it.
  Material& own = ra.GetMaterial();
  EXPECT_EQ(&own, &ra.GetMaterial()) << "the copy is made once";
  EXPECT_EQ(own.GetColor(), Color(1, 0, 0, 1)) << "the copy starts as the shared material was";
  own.SetColor({0, 0, 1, 1});
  EXPECT_EQ(ra.MaterialFor(0)->GetColor(), Color(0, 0, 1, 1));
  EXPECT_EQ(rb.MaterialFor(0)->GetColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(body->GetColor(), Color(1, 0, 0, 1));

  ra.SetSharedMaterial(body);
  // The slot points at the shared object again, so the blue tint is gone with the copy. The
  // reference taken earlier is not used after this.
  EXPECT_EQ(ra.MaterialFor(0), body.get()) << "setting a shared material drops the own copy";
}

// A sub-mesh past the end of the material list falls back to the last entry: with two materials,
// slot 3 draws as glass. With an empty list there is nothing to fall back to, so callers must
// expect null.
TEST_F(RendererMaterials, SubMeshesDrawWithTheirSlotOrTheLastMaterialGiven) {
  MeshRenderer& r = GameObject::Create("Bus").AddComponent<MeshRenderer>();
  r.SetMesh(GameMeshes::BusBody());
  EXPECT_EQ(r.MaterialFor(0), nullptr) << "no material at all";
  auto paint = std::make_shared<Material>("Paint");
  auto glass = std::make_shared<Material>("Glass");
  r.SetSharedMaterials({paint, glass});
  EXPECT_EQ(r.MaterialFor(0), paint.get());
  EXPECT_EQ(r.MaterialFor(1), glass.get());
  EXPECT_EQ(r.MaterialFor(3), glass.get());

  // Asking for slot 2 of a two-entry list grows it to three, so that slot stops borrowing glass.
  Material& neon = r.GetMaterial(2);
  EXPECT_EQ(r.MaterialFor(2), &neon) << "asking for an empty slot fills it";
  EXPECT_EQ(r.SharedMaterials().size(), 3u);
}

// One condition is broken at a time and restored before the next, so each false result has a
// single cause.
TEST_F(RendererMaterials, OnlyVisibleEnabledRenderersOnActiveObjectsWithAMeshAreDrawn) {
  GameObject& o = GameObject::Create("Prop");
  MeshRenderer& r = o.AddComponent<MeshRenderer>();
  EXPECT_FALSE(r.IsDrawn()) << "no mesh";
  r.SetMesh(GameMeshes::Bin());
  EXPECT_TRUE(r.IsDrawn());
  r.SetVisible(false);
  EXPECT_FALSE(r.IsDrawn());
  r.SetVisible(true);
  o.SetActive(false);
  EXPECT_FALSE(r.IsDrawn());
  o.SetActive(true);
  r.SetEnabled(false);
  EXPECT_FALSE(r.IsDrawn());
}
