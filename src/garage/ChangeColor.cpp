/*
 * Runs the paint shop around one set of working fields. Loading fills them from the store, the
 * setters change them, Update copies them into the target's materials each frame, and ConfirmColor
 * saves them. CarSelected picks both the materials and the keys, so the operations that load or
 * save refresh it from the garage first.
 */
#include "garage/ChangeColor.h"

#include "game/PrefKeys.h"
#include "game/SavedPaint.h"
#include "garage/VehicleSelection.h"
#include "platform/Debug.h"
#include "platform/PreferenceStore.h"

namespace {

// The content checks the three lists against the vehicle count when it loads; a target
// outside them (a fixture without materials) paints nothing rather than past the end.
Material* At(const std::vector<std::shared_ptr<Material>>& list, int index) {
  // The sign is checked before the cast to size_t, which would turn -1 into a huge index.
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].get() : nullptr;
}

}  // namespace

void ChangeColor::Start() {
  instance = this;
  Retarget();
  // The palette has to be stored before LoadColor below, which reads the paint back through
  // SavedPaint.
  if (!PrefKeys::IsDefaultPaintWritten(PreferenceStore::GetInt(PrefKeys::Default, 0))) {
    // The flag is saved with the paint it stands for.
    PreferenceStore::Batch together;
    DefaultColors();
    PreferenceStore::SetInt(PrefKeys::Default, 1);
  }
  LoadColor();
}

void ChangeColor::Retarget() {
  if (VehicleSelection* garage = VehicleSelection::instance.Get()) {
    CarSelected = garage->carindex;
  } else {
    // CarSelected keeps its earlier value here, 0 if it was never set.
    Debug::LogError("ChangeColor: no garage screen in this scene; painting vehicle " + std::to_string(CarSelected));
  }
}

void ChangeColor::DefaultColors() {
  for (const PrefKeys::PaintValue& v : PrefKeys::FirstRunPalette) {
    PreferenceStore::SetFloat(PrefKeys::PaintKey(v.vehicle, v.suffix), v.value);
  }
}

void ChangeColor::LoadColor() {
  Retarget();
  // Unpack assigns by field name, so R, Glossiness, gA and the others must keep the names it uses.
  SavedPaint::Unpack(SavedPaint::Read(CarSelected), *this);
}

void ChangeColor::WriteBody() {
  if (Material* body = At(Mat, CarSelected)) {
    body->SetColor("_Color", Paint);
    body->SetFloat("_Glossiness", Glossiness);
    body->SetFloat("_Metallic", Metallic);
  }
}

void ChangeColor::Update() {
  // The three colours are derived before any material is written, because WriteBody takes its
  // colour from Paint rather than from R, G and B.
  Paint = {R, G, B, 1.0f};
  Glass = {gR, gG, gB, gA};
  neon = {nR, nG, nB, 1.0f};
  WriteBody();
  if (Material* glass = At(GMat, CarSelected)) glass->SetColor("_Color", Glass);
  if (Material* underglow = At(Nmat, CarSelected)) underglow->SetColor("_Color", neon);
}

void ChangeColor::PlayClip(const std::shared_ptr<const AudioClip>& clip) {
  AudioSource* source = AuSource.Get();
  // Without a source or a clip the shop stays silent, and the caller carries on.
  if (!source || !clip) return;
  source->clip = clip;
  source->Play();
}

void ChangeColor::ConfirmColor() {
  // Comes first so that the material painted and the keys saved belong to the bus on show.
  Retarget();
  PlayClip(ButtonSound);
  WriteBody();
  // These are the same twelve suffixes SavedPaint::Read asks for; one missing here would come back
  // as its old or default value.
  const std::pair<std::string_view, float> values[] = {
      {PrefKeys::RedMat, R},   {PrefKeys::GreenMat, G},  {PrefKeys::BlueMat, B},  {PrefKeys::GlossMat, Glossiness},
      {PrefKeys::MetalMat, Metallic}, {PrefKeys::GlassR, gR}, {PrefKeys::GlassG, gG}, {PrefKeys::GlassB, gB},
      {PrefKeys::GlassA, gA},  {PrefKeys::neonR, nR},    {PrefKeys::neonG, nG},   {PrefKeys::neonB, nB}};
  PreferenceStore::Batch together;  // a bus's paint is saved whole
  for (const auto& [suffix, value] : values) PreferenceStore::SetFloat(PrefKeys::PaintKey(CarSelected, suffix), value);
}

void ChangeColor::PaintStart() {
  if (AudioSource* own = GetComponent<AudioSource>()) {
    // From here on the button sound plays on this source too, since PlayClip always uses AuSource.
    AuSource = own;
  } else {
    Debug::LogError("ChangeColor: the paint shop's object has no audio source; the spray plays on the scene's");
  }
  PlayClip(SprayLoadSound);
}

void ChangeColor::NextSection() { PlayClip(ButtonSound); }

void ChangeColor::SetLivery(int liv) {
  (void)liv;
  Retarget();
}
