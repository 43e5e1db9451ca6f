/*
 * Turns normalized time into a place in the cycle: 2.75 gives 0.75 looping, otherwise 1.
 */
#include "platform/animation/AnimatorStateInfo.h"

#include <algorithm>
#include <cmath>

float AnimatorStateInfo::Phase() const {
  if (!loop) return std::clamp(normalizedTime, 0.0f, 1.0f);
  const float f = normalizedTime - std::floor(normalizedTime);
  return f < 0 ? 0 : f;
}
