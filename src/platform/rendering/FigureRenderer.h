// A person drawn as a jointed figure: hips and chest, a head, and arms and legs of two
// segments each, posed by the Animator on the same object (its states "Idle", "Walk", "Sit"
// and "Fall") and dressed in the colours below. A figure whose animator has stopped (a
// pedestrian run over) drops like a ragdoll. Headless runs keep it as data.
#pragma once

#include <cstdint>
#include "platform/Math.h"
#include "platform/rendering/EnabledRegistry.h"

class FigureRenderer : public EnabledRegistry<FigureRenderer> {
 public:
  float heightMetres = 1.75f;  // feet to the top of the head [Limit: 0.5..2.5]
  Color skin;
  Color hair;
  Color shirt;
  Color trousers;
  Color shoes;

  // Every new figure is dressed from the next number of a counter, so a crowd is varied and
  // the same from run to run.
  FigureRenderer();
  // Picks skin, hair and clothes from `seed`: the same seed, the same person.
  void Dress(std::uint32_t seed);
};
