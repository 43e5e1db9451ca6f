// A slider of the UI model: a value between a minimum and a maximum.
#pragma once

#include "platform/Signal.h"
#include "platform/Widget.h"

class Slider : public Widget {
 public:
  Signal<float> onValueChanged;

  float Value() const { return value_; }
  // Clamped into [MinValue, MaxValue]; listeners hear of a change.
  void SetValue(float v);
  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  void SetRange(float min, float max);
  // The value as a fraction of the range, for drawing.
  float NormalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

 private:
  float value_ = 0;
  float min_ = 0;
  float max_ = 1;
};
