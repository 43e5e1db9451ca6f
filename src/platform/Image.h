// An image of the UI model: a sprite (or a plain shape) tinted by a colour, with a fill amount
// for rings and bars.
#pragma once

#include <memory>

#include "platform/Sprite.h"
#include "platform/Widget.h"

enum class ImageFill { Simple, Horizontal, Radial };

class Image : public Widget {
 public:
  std::shared_ptr<const Sprite> sprite;
  Color color = Color::White();
  ImageFill fill = ImageFill::Simple;

  float FillAmount() const { return fillAmount_; }
  // Clamped into 0..1.
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1.0f;
};
