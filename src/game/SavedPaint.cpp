/*
 * Turns a vehicle's stored floats into one paint value and writes that value into materials. Read
 * gathers the twelve numbers, ApplyTo puts a paint on up to three materials, and ApplyToBus joins
 * the two for the matching renderers under an object. Nothing here writes to the store.
 */
#include "game/SavedPaint.h"

#include "game/PrefKeys.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"

namespace SavedPaint {

namespace {

// Before the paint shop has ever opened, buses 0 to 3 read the first-run palette it would
// write, so a bus driven before a first visit to the garage looks as the garage will show it.
float Saved(int vehicle, std::string_view suffix, float absent) {
  // The palette only replaces the fallback, so a stored value still wins. With the flag at 0 and
  // nothing stored, vehicle 1 reads RedMat as 0.3, while its GreenMat has no palette entry and
  // stays at 0.
  if (!PrefKeys::IsDefaultPaintWritten(PreferenceStore::GetInt(PrefKeys::Default, 0))) {
    for (const PrefKeys::PaintValue& v : PrefKeys::FirstRunPalette) {
      if (v.vehicle == vehicle && v.suffix == suffix) absent = v.value;
    }
  }
  return PreferenceStore::GetFloat(PrefKeys::PaintKey(vehicle, suffix), absent);
}

}  // namespace

Paint Read(int vehicle) {
  Paint p;
  p.body = {Saved(vehicle, PrefKeys::RedMat, 0), Saved(vehicle, PrefKeys::GreenMat, 0),
            Saved(vehicle, PrefKeys::BlueMat, 0), 1.0f};
  p.gloss = Saved(vehicle, PrefKeys::GlossMat, PrefKeys::PaintShopGlossDefault);
  p.metal = Saved(vehicle, PrefKeys::MetalMat, 0);
  p.glass = {Saved(vehicle, PrefKeys::GlassR, 0), Saved(vehicle, PrefKeys::GlassG, 0),
             Saved(vehicle, PrefKeys::GlassB, 0), Saved(vehicle, PrefKeys::GlassA, PrefKeys::PaintShopGlassAlphaDefault)};
  p.neon = {Saved(vehicle, PrefKeys::neonR, 0), Saved(vehicle, PrefKeys::neonG, 0), Saved(vehicle, PrefKeys::neonB, 0),
            1.0f};
  return p;
}

void ApplyTo(const Paint& paint, Material* body, Material* glass, Material* neon) {
  // Each material is tested on its own, so a missing body does not keep the glass or underglow
  // from being painted.
  if (body) {
    body->SetColor("_Color", paint.body);
    body->SetFloat("_Glossiness", paint.gloss);
    body->SetFloat("_Metallic", paint.metal);
  }
  if (glass) glass->SetColor("_Color", paint.glass);
  if (neon) neon->SetColor("_Color", paint.neon);
}

int ApplyToBus(GameObject& bus, int vehicle) {
  // Read once before the loop, so every body on the bus gets the same paint without going back to
  // the store.
  const Paint paint = Read(vehicle);
  int painted = 0;
  for (MeshRenderer* r : bus.GetComponentsInChildren<MeshRenderer>(true)) {
    const auto& mesh = r->GetMesh();
    // Renderers without a mesh, or with another mesh name, keep their materials and are not
    // counted.
    if (!mesh || mesh->name != kBusBodyMesh) continue;
    ApplyTo(paint, &r->GetMaterial(0), &r->GetMaterial(1), &r->GetMaterial(2));
    ++painted;
  }
  return painted;
}

}  // namespace SavedPaint
