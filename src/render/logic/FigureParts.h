// What a jointed figure (platform/rendering/FigureRenderer) is drawn from: a mesh for each body
// part at unit height, each hanging from or standing on its joint, in a fine and a coarse
// version (for figures a few dozen pixels tall), and what each part's sub-meshes wear.
#pragma once

#include <array>
#include <memory>
#include <span>

#include "platform/rendering/Mesh.h"
#include "render/logic/FigurePose.h"
#include "render/logic/Surface.h"

class FigureRenderer;

// A figure is drawn between half a metre and two and a half tall, whatever it asks.
float DrawnHeight(const FigureRenderer& f);

enum class Garment { Skin, Hair, Shirt, Trousers, Shoes };

struct FigureParts {
  std::array<std::shared_ptr<const Mesh>, kFigurePartCount> fine, coarse;

  // Builds both sets of meshes.
  static FigureParts Make();
  // What sub-mesh i of `part` wears, for each of its sub-meshes (the head's skin and hair).
  static std::span<const Garment> GarmentsOf(FigurePart part);
  // The surface of `garment` on `f`: its colour and the garment's own gloss.
  static Surface SurfaceOf(Garment garment, const FigureRenderer& f);
};
