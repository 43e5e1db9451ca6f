// The garage's paint shop: a working paint (body colour, gloss and metalness; glass colour and
// opacity; underglow colour) written every frame into the materials of the bus it targets, so
// the sliders preview live; saved per bus under "<vehicle><suffix>" keys on confirmation. Its
// first start on a device writes the first-run palette of buses 0 to 3. Reached as `instance`.
#pragma once

#include <memory>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/rendering/Material.h"

class ChangeColor : public Behaviour {
 public:
  static inline Handle<ChangeColor> instance;  // the paint shop of the loaded scene

  // ---- designer values; one material per vehicle index of the garage's list ----
  std::vector<std::shared_ptr<Material>> Mat;   // body
  std::vector<std::shared_ptr<Material>> GMat;  // glass
  std::vector<std::shared_ptr<Material>> Nmat;  // underglow
  Handle<AudioSource> AuSource;  // plays the shop's sounds; PaintStart takes the shop's own
  std::shared_ptr<const AudioClip> ButtonSound;
  std::shared_ptr<const AudioClip> SprayLoadSound;

  // ---- working paint [0, 1]; glass opacity gA [0.5, 1] (the sliders keep to the ranges) ----
  float R = 0, G = 0, B = 0;
  float Glossiness = 1, Metallic = 0;
  float gR = 0, gG = 0, gB = 0, gA = 0.5f;
  float nR = 0, nG = 0, nB = 0;
  // Derived each frame from the working fields.
  Color Paint = Color::Black();
  Color Glass{0, 0, 0, 0.5f};
  Color neon = Color::Black();

  int CarSelected = 0;  // the vehicle painted and saved under

  // ---- operations bound to the paint controls ----
  // Re-targets the bus on show and replaces the working paint with its saved paint. The
  // sliders are not moved.
  void LoadColor();
  void PaintStart();
  void NextSection();
  // Re-targets the bus on show, paints its body and saves all twelve working values.
  void ConfirmColor();
  void SetLivery(int liv);  // re-targets only; `liv` has no meaning here
  // Slider callbacks: each stores its value as given.
  void SetR(float red) { R = red; }
  void SetG(float green) { G = green; }
  void SetB(float blue) { B = blue; }
  void SetGloss(float gloss) { Glossiness = gloss; }
  void SetMetal(float metall) { Metallic = metall; }
  void SetGlassR(float gRed) { gR = gRed; }
  void SetGlassG(float gGreen) { gG = gGreen; }
  void SetGlassB(float gBlue) { gB = gBlue; }
  void SetGlassA(float gAlpha) { gA = gAlpha; }
  void SetNeonR(float nRed) { nR = nRed; }
  void SetNeonG(float nGreen) { nG = nGreen; }
  void SetNeonB(float nBlue) { nB = nBlue; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void DefaultColors();
  void Retarget();
  void PlayClip(const std::shared_ptr<const AudioClip>& clip);
  void WriteBody();
};
