/*
 * Builds the meshes a figure is drawn from and tells what colour and gloss each of their
 * sub-meshes gets. Make fills both detail sets, indexed by FigurePart value. For a part,
 * GarmentsOf lists one garment per sub-mesh in mesh order, and SurfaceOf turns a garment into a
 * surface with the figure's own colours. The sub-meshes begun in MakeFigurePart and the lists in
 * GarmentsOf therefore have to change together.
 */
#include "render/logic/FigureParts.h"

#include <algorithm>

#include "platform/rendering/FigureRenderer.h"
#include "platform/rendering/MeshBuilder.h"

namespace {

// The figure's body parts at unit height, each hanging from or standing on its joint; `coarse`
// ones, for figures a few dozen pixels tall, round their limbs and head with fewer faces.
std::shared_ptr<const Mesh> MakeFigurePart(FigurePart part, bool coarse) {
  using namespace FigurePose;
  MeshBuilder b("Figure");
  const int rings = coarse ? 2 : 4, segments = coarse ? 4 : 8, headRings = coarse ? 3 : 6, headSegments = coarse ? 5 : 8;
  auto limb = [&](float length, float radius) {
    // The centre lies half the length below the joint. The last argument is what remains after a
    // radius at each end, 0.245 - 0.08 = 0.165 for a thigh; the max keeps it from going negative
    // when a limb is shorter than it is thick.
    b.AddSphere({0, -length * 0.5f, 0}, radius, rings, segments, Vector3::One(), std::max(0.0f, length - 2 * radius));
  };
  switch (part) {
    case FigurePart::Chest:
      // Narrower at the hips than at the shoulders.
      b.AddBox({0, kTorsoHeight * 0.22f, 0}, {kTorsoWidth * 0.8f, kTorsoHeight * 0.44f, kTorsoDepth * 0.95f});
      // The lower box ends at 0.44 of the torso height and this one starts at 0.4, so the overlap
      // leaves no gap.
      b.AddBox({0, kTorsoHeight * 0.7f, 0}, {kTorsoWidth, kTorsoHeight * 0.6f, kTorsoDepth});
      break;
    case FigurePart::Head:
      // The head's joint is 0.33 over the hip, so the neck's lower end at 0.28 is sunk into the
      // torso, whose top is at 0.29.
      b.AddCylinder({0, -0.05f, 0}, {0, 0.03f, 0}, 0.028f, segments);
      b.AddSphere({0, kHeadRadius, 0}, kHeadRadius, headRings, headSegments, {0.92f, 1.0f, 0.98f});
      b.BeginSubMesh();  // hair: a cap over the top and back, the face left bare
      // In head radii, the hair reaches 0.92 forward against the head's 0.98, and 1.16 back: the
      // shift backward is what bares the face.
      b.AddSphere({0, kHeadRadius * 1.08f, -kHeadRadius * 0.12f}, kHeadRadius * 1.04f, headRings, headSegments,
                  {0.96f, 0.95f, 1.0f});
      break;
    case FigurePart::UpperArmLeft:
    case FigurePart::UpperArmRight:
      limb(kUpperArm, kArmRadius);
      break;
    case FigurePart::ForearmLeft:
    case FigurePart::ForearmRight:
      limb(kForearm, kForearmRadius);
      break;
    case FigurePart::ThighLeft:
    case FigurePart::ThighRight:
      limb(kThigh, kThighRadius);
      break;
    case FigurePart::ShinLeft:
    case FigurePart::ShinRight:
      limb(kShin, kShinRadius);
      break;
    case FigurePart::FootLeft:
    case FigurePart::FootRight:
      b.AddBox({0, -kFootHeight * 0.5f, kFootLength * 0.28f}, {kShinRadius * 2.2f, kFootHeight, kFootLength});
      break;
    case FigurePart::Count:
      break;
  }
  return b.Build();
}

}  // namespace

float DrawnHeight(const FigureRenderer& f) { return std::clamp(f.heightMetres, 0.5f, 2.5f); }

FigureParts FigureParts::Make() {
  FigureParts p;
  for (int i = 0; i < kFigurePartCount; ++i) {
    p.fine[static_cast<size_t>(i)] = MakeFigurePart(static_cast<FigurePart>(i), false);
    p.coarse[static_cast<size_t>(i)] = MakeFigurePart(static_cast<FigurePart>(i), true);
  }
  return p;
}

std::span<const Garment> FigureParts::GarmentsOf(FigurePart part) {
  // Same order as the head's sub-meshes. The arrays are static so that the returned span stays
  // valid.
  static constexpr Garment kHead[] = {Garment::Skin, Garment::Hair};
  static constexpr Garment kShirt[] = {Garment::Shirt}, kSkin[] = {Garment::Skin}, kShoes[] = {Garment::Shoes},
                           kTrousers[] = {Garment::Trousers};
  switch (part) {
    case FigurePart::Head:
      return kHead;
    case FigurePart::Chest:
    case FigurePart::UpperArmLeft:
    case FigurePart::UpperArmRight:
      return kShirt;
    case FigurePart::ForearmLeft:
    case FigurePart::ForearmRight:
      return kSkin;
    case FigurePart::FootLeft:
    case FigurePart::FootRight:
      return kShoes;
    default:
      return kTrousers;
  }
}

Surface FigureParts::SurfaceOf(Garment garment, const FigureRenderer& f) {
  auto look = [](Color c, float gloss) { return Surface{c, Color::Black(), gloss, 0, 0}; };
  switch (garment) {
    case Garment::Skin:
      return look(f.skin, 0.25f);
    case Garment::Hair:
      return look(f.hair, 0.35f);
    case Garment::Shirt:
      return look(f.shirt, 0.15f);
    case Garment::Trousers:
      return look(f.trousers, 0.1f);
    case Garment::Shoes:
      return look(f.shoes, 0.45f);
  }
  return look(f.shirt, 0.15f);
}
