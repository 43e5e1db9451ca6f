// A bus's saved paint: the twelve "<vehicle><suffix>" keys the paint shop writes, read with the
// paint shop's own values for absent keys (gloss 1, glass opacity 0.5, the rest 0), and put on
// a bus's materials. The garage, the missions and the free drive all paint their bus with it,
// so what the player paints is what drives.
#pragma once

#include "platform/Math.h"

class GameObject;
class Material;

namespace SavedPaint {

struct Paint {
  Color body = Color::Black();  // alpha 1
  float gloss = 1.0f;           // [0, 1]
  float metal = 0.0f;           // [0, 1]
  Color glass{0, 0, 0, 0.5f};   // alpha is the opacity [0.5, 1]
  Color neon = Color::Black();  // underglow, alpha 1
};

// The saved paint of `vehicle` [>= 0]; absent keys read as the paint shop's values above, and
// until the paint shop has first written its palette ("Default" 0) as that palette.
Paint Read(int vehicle);

// Spreads a paint over the twelve working fields the paint shop and the spawner both keep
// (R G B, Glossiness, Metallic, gR gG gB gA, nR nG nB).
template <class Fields>
void Unpack(const Paint& p, Fields& f) {
  f.R = p.body.r;
  f.G = p.body.g;
  f.B = p.body.b;
  f.Glossiness = p.gloss;
  f.Metallic = p.metal;
  f.gR = p.glass.r;
  f.gG = p.glass.g;
  f.gB = p.glass.b;
  f.gA = p.glass.a;
  f.nR = p.neon.r;
  f.nG = p.neon.g;
  f.nB = p.neon.b;
}

// Body: "_Color", "_Glossiness", "_Metallic"; glass and neon: "_Color". Null materials are
// skipped.
void ApplyTo(const Paint& paint, Material* body, Material* glass, Material* neon);

// The mesh name of a bus body, whose material slots are 0 body, 1 glass, 2 underglow.
inline constexpr const char* kBusBodyMesh = "BusBody";

// Paints every bus body renderer on `bus` and below (inactive ones too) with the saved paint
// of `vehicle`, on the renderers' own material copies so the template's materials stay as
// they are. Returns how many bodies it painted (0: `bus` has no bus body).
int ApplyToBus(GameObject& bus, int vehicle);

}  // namespace SavedPaint
