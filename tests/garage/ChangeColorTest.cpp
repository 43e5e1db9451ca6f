/*
 * Exercises the paint shop's cycle of loading a bus's saved paint, editing it in a working copy,
 * previewing it on the materials each frame and saving it on confirm. The shop takes its target
 * from the garage screen's bus on show, but adopts it only at certain calls, so tests move the two
 * apart on purpose. Make must run before the other helpers, which use the pointers it sets. Sounds
 * are checked through the null audio backend, which records what was played.
 */
#include "garage/ChangeColor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "content/SoundSynth.h"
#include "game/PrefKeys.h"
#include "garage/VehicleSelection.h"
#include "platform/Debug.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"

namespace {

// The paint shop over `n` buses, each with its own body, glass and neon material, beside a
// garage screen whose bus on show the tests set; the shop's object carries its own audio source.
class PaintShop : public EngineTest {
 protected:
  // Both objects stay inactive while their lists and references are filled, so neither component
  // starts half set up. The materials are indexed like the cars, so vehicle i wears entry i of
  // each list. Values that should be present at the first start must be saved before this call.
  ChangeColor& Make(int n = 5, bool ownSource = true) {
    GameObject& screen = GameObject::Create("garage");
    screen.SetActive(false);
    garage_ = &screen.AddComponent<VehicleSelection>();
    for (int i = 0; i < n; ++i) garage_->Cars.emplace_back("bus", []() -> GameObject& { return GameObject::Create("bus"); });
    screen.SetActive(true);

    GameObject& o = GameObject::Create("shop");
    o.SetActive(false);
    ChangeColor& shop = o.AddComponent<ChangeColor>();
    if (ownSource) o.AddComponent<AudioSource>();
    scene_ = &GameObject::Create("sceneSound").AddComponent<AudioSource>();
    // The shop is given the scene's source at first; the last test checks whether starting up
    // replaces it with one of its own.
    shop.AuSource = *scene_;
    shop.ButtonSound = SoundSynth::Get(Sounds::Click);
    shop.SprayLoadSound = SoundSynth::Get(Sounds::DoorHiss);
    for (int i = 0; i < n; ++i) {
      shop.Mat.push_back(std::make_shared<Material>("body" + std::to_string(i)));
      shop.GMat.push_back(std::make_shared<Material>("glass" + std::to_string(i)));
      shop.Nmat.push_back(std::make_shared<Material>("neon" + std::to_string(i)));
    }
    o.SetActive(true);
    shop_ = &shop;
    Frames(1);  // Start, then the first preview
    return shop;
  }
  // Changes the garage's index and nothing in the shop, which goes on painting its previous
  // target.
  void Show(int vehicle) { garage_->carindex = vehicle; }
  // Gives -1 for a key that was not saved, a value that no paint in these tests has.
  float Saved(int vehicle, std::string_view suffix) {
    return PreferenceStore::GetFloat(PrefKeys::PaintKey(vehicle, suffix), -1.0f);
  }
  // Counts float entries, since paint is stored as floats; integer settings such as the Default
  // flag are left out.
  int PaintKeysSaved() {
    int n = 0;
    for (const auto& e : PreferenceStore::Current().List()) n += e.isFloat ? 1 : 0;
    return n;
  }
  // What vehicle `i`'s materials show.
  Color Body(int i) const { return shop_->Mat[static_cast<size_t>(i)]->GetColor(); }
  float Gloss(int i) const { return shop_->Mat[static_cast<size_t>(i)]->GetFloat("_Glossiness"); }
  float Metal(int i) const { return shop_->Mat[static_cast<size_t>(i)]->GetFloat("_Metallic"); }
  Color Glass(int i) const { return shop_->GMat[static_cast<size_t>(i)]->GetColor(); }
  Color Neon(int i) const { return shop_->Nmat[static_cast<size_t>(i)]->GetColor(); }
  // The record builds up over a test, so callers take a count beforehand and compare the
  // difference.
  int Plays(std::string_view clip) {
    auto* heard = dynamic_cast<NullAudioBackend*>(&AudioSystem::Get().Backend());
    int n = 0;
    for (const auto& play : heard->Plays()) n += play.clip == clip ? 1 : 0;
    return n;
  }

  VehicleSelection* garage_ = nullptr;
  ChangeColor* shop_ = nullptr;
  AudioSource* scene_ = nullptr;
};

}  // namespace

TEST_F(PaintShop, TheFirstStartWritesTheTwelveFirstRunValuesAndNothingElse) {
  Make();
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Default), 1);
  EXPECT_EQ(PaintKeysSaved(), 12);
  for (const PrefKeys::PaintValue& v : PrefKeys::FirstRunPalette) {
    EXPECT_EQ(Saved(v.vehicle, v.suffix), v.value) << v.vehicle << v.suffix;
  }
  EXPECT_EQ(Saved(0, PrefKeys::RedMat), 0.3f) << "the key is the index first: 0RedMat";
  EXPECT_EQ(PreferenceStore::GetFloat("RedMat0", -1.0f), -1.0f);
}

TEST_F(PaintShop, FirstRunLooksFollowFromThePaletteAndTheShopsOwnDefaults) {
  struct Case {
    int vehicle;
    Color body;
    Color neon;
  };
  // A channel missing from the palette loads as 0. Vehicle 1 has just its red saved, so its body
  // is (0.3, 0, 0), while vehicle 0 has all three and comes out grey.
  const Case cases[] = {
      {0, {0.3f, 0.3f, 0.3f, 1}, {1, 1, 1, 1}},
      {1, {0.3f, 0, 0, 1}, {1, 0, 0, 1}},
      {2, {0, 0, 0.3f, 1}, {0, 0, 1, 1}},
      {3, {0, 0.3f, 0, 1}, {0, 1, 0, 1}},
      {4, {0, 0, 0, 1}, {0, 0, 0, 1}},  // never saved: black, gloss 1, glass alpha 0.5
  };
  ChangeColor& shop = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE("vehicle " + std::to_string(c.vehicle));
    Show(c.vehicle);
    shop.LoadColor();
    Frames(1);
    EXPECT_EQ(shop.CarSelected, c.vehicle);
    EXPECT_EQ(Body(c.vehicle), c.body);
    EXPECT_EQ(Neon(c.vehicle), c.neon);
    EXPECT_EQ(Gloss(c.vehicle), 1.0f);
    EXPECT_EQ(Metal(c.vehicle), 0.0f);
    EXPECT_EQ(Glass(c.vehicle), Color(0, 0, 0, 0.5f));
  }
}

TEST_F(PaintShop, LaterStartsKeepWhatWasSaved) {
  // With the flag already set, the start must not write the palette, which would replace the 0.7
  // saved below with 0.3.
  PreferenceStore::SetInt(PrefKeys::Default, 1);
  PreferenceStore::SetFloat(PrefKeys::PaintKey(1, PrefKeys::RedMat), 0.7f);
  Make();
  EXPECT_EQ(Saved(1, PrefKeys::RedMat), 0.7f);
  EXPECT_EQ(Saved(0, PrefKeys::RedMat), -1.0f) << "no palette the second time";
  EXPECT_EQ(PaintKeysSaved(), 1);
}

TEST_F(PaintShop, SlidersPreviewFromTheNextFrameAndStoreNothing) {
  ChangeColor& shop = Make();
  const int saved = PaintKeysSaved();
  shop.SetR(0.8f);
  shop.SetGloss(0.25f);
  shop.SetGlassA(0.75f);
  shop.SetNeonB(0.6f);
  EXPECT_EQ(Body(0).r, 0.3f) << "not before the next frame";
  Frames(1);
  // Only red was edited; green and blue keep the 0.3 loaded at the start. The setters change the
  // working values, and the frame carries them to the materials.
  EXPECT_EQ(Body(0), Color(0.8f, 0.3f, 0.3f, 1));
  EXPECT_EQ(Gloss(0), 0.25f);
  EXPECT_EQ(Glass(0), Color(0, 0, 0, 0.75f));
  EXPECT_EQ(Neon(0), Color(1, 1, 0.6f, 1));
  EXPECT_EQ(PaintKeysSaved(), saved);
  EXPECT_EQ(Saved(0, PrefKeys::RedMat), 0.3f);
}

TEST_F(PaintShop, ConfirmSavesAllTwelveValuesOfTheBusOnShowAndCancelRestoresTheSavedPaint) {
  // Twelve buses make index 10 available, so the key order is tested with two digits: "10BlueMat".
  ChangeColor& shop = Make(12);
  Show(10);
  shop.LoadColor();
  shop.SetB(0.9f);
  shop.SetMetal(0.4f);
  Frames(1);
  // Painted straight on the material, behind the shop's back, to see whether confirm puts the
  // working paint over it.
  shop.Mat[10]->SetColor(Color(1, 0, 0, 1));  // a tint since the last frame
  const int clicks = Plays(Sounds::Click);
  shop.ConfirmColor();
  EXPECT_EQ(Plays(Sounds::Click), clicks + 1);
  struct Key {
    std::string_view suffix;
    float value;
  };
  // Confirm writes the untouched values too, so gloss 1 and glass alpha 0.5, until now mere
  // defaults, become saved ones.
  const Key keys[] = {{PrefKeys::RedMat, 0},    {PrefKeys::GreenMat, 0}, {PrefKeys::BlueMat, 0.9f},
                      {PrefKeys::GlossMat, 1},  {PrefKeys::MetalMat, 0.4f}, {PrefKeys::GlassR, 0},
                      {PrefKeys::GlassG, 0},    {PrefKeys::GlassB, 0},   {PrefKeys::GlassA, 0.5f},
                      {PrefKeys::neonR, 0},     {PrefKeys::neonG, 0},    {PrefKeys::neonB, 0}};
  for (const Key& k : keys) EXPECT_EQ(Saved(10, k.suffix), k.value) << "10" << k.suffix;
  EXPECT_EQ(PreferenceStore::GetFloat("BlueMat10", -1.0f), -1.0f) << "10BlueMat, not BlueMat10";
  EXPECT_EQ(Body(10), Color(0, 0, 0.9f, 1)) << "confirm paints the body over the tint at once";

  shop.SetB(0.1f);
  shop.SetGlassA(1.0f);
  shop.LoadColor();  // the cancel button
  // Loading resets the working values at once, dropping the unsaved 0.1 and 1.0; the materials
  // follow on the next frame.
  EXPECT_EQ(shop.B, 0.9f);
  EXPECT_EQ(shop.gA, 0.5f);
  Frames(1);
  EXPECT_EQ(Body(10), Color(0, 0, 0.9f, 1));
}

TEST_F(PaintShop, TheTargetMovesOnlyThroughLoadSetLiveryAndConfirm) {
  ChangeColor& shop = Make();
  shop.SetG(1.0f);
  Show(2);
  Frames(1);
  EXPECT_EQ(shop.CarSelected, 0) << "a step alone does not move the target";
  EXPECT_EQ(Body(0).g, 1.0f);
  // The argument is beyond the five buses, yet the target becomes 2: it comes from the bus on
  // show, not from the number passed.
  shop.SetLivery(7);
  EXPECT_EQ(shop.CarSelected, 2);
  EXPECT_EQ(shop.G, 1.0f) << "the working paint stays";
  Frames(1);
  EXPECT_EQ(Body(2), Color(0.3f, 1.0f, 0.3f, 1)) << "the paint being edited goes to the new target";
  // Confirm adopts the bus on show without a load, so the paint being edited is saved to bus 3.
  // Its red becomes the 0.3 first loaded from bus 0, although bus 3 had no red of its own.
  Show(3);
  shop.ConfirmColor();
  EXPECT_EQ(Saved(3, PrefKeys::GreenMat), 1.0f);
  EXPECT_EQ(Saved(3, PrefKeys::RedMat), 0.3f);
}

TEST_F(PaintShop, PaintStartSpraysOnTheShopsOwnSource) {
  struct Case {
    bool ownSource;
    bool error;
  };
  // The first round's shop is not destroyed, and its sounds stay in the record, so each round
  // measures plays against a count taken just before.
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.ownSource ? "own source" : "no own source");
    LogCapture log;
    ChangeColor& shop = Make(5, c.ownSource);
    const int sprays = Plays(Sounds::DoorHiss);
    shop.PaintStart();
    EXPECT_EQ(Plays(Sounds::DoorHiss), sprays + 1);
    // With a source on its own object the shop switches to it. Without one it logs an error and
    // keeps the scene's source, so the spray is heard in both cases.
    EXPECT_EQ(shop.AuSource.Get() == scene_, !c.ownSource);
    EXPECT_EQ(log.ContainsError("no audio source"), c.error);
    const int clicks = Plays(Sounds::Click);
    shop.NextSection();
    EXPECT_EQ(Plays(Sounds::Click), clicks + 1);
    EXPECT_EQ(shop.AuSource->clip, shop.ButtonSound);
  }
}
