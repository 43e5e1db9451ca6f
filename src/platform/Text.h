// A text label of the UI model.
#pragma once

#include <string>

#include "platform/Widget.h"

enum class TextAlign { Left, Center, Right };

class Text : public Widget {
 public:
  std::string text;  // UTF-8
  Color color = Color::White();
  float fontSize = 36;  // reference pixels
  TextAlign align = TextAlign::Center;
};
