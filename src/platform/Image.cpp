/*
 * Clamps the fill amount: 1.5 is stored as 1, -0.2 as 0.
 */
#include "platform/Image.h"

#include <algorithm>

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }
