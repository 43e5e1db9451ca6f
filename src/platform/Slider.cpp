/*
 * Keeps the value inside its range; SetValue tells listeners of a change, while SetRange may move
 * the value silently.
 */
#include "platform/Slider.h"

#include <algorithm>
#include <utility>

void Slider::SetValue(float v) {
  float clamped = std::clamp(v, min_, max_);
  // Compared after clamping, so pushing past an end already reached raises no event.
  if (clamped == value_) return;
  value_ = clamped;
  onValueChanged.Invoke(value_);
}

void Slider::SetRange(float min, float max) {
  if (max < min) std::swap(min, max);
  min_ = min;
  max_ = max;
  value_ = std::clamp(value_, min_, max_);
}
