// Builds UI-model objects for the scene builders: canvases, panels, texts, buttons, images,
// sliders. Positions and sizes are reference pixels of the 1920 x 1080 canvas.
#pragma once

#include <functional>
#include <string>

#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "platform/Widget.h"

namespace UiFactory {

Canvas& MakeCanvas(const std::string& name, int sortOrder = 0);
Panel& MakePanel(Widget& parent, const std::string& name, float x, float y, float w, float h,
                 Color color = {0.08f, 0.09f, 0.12f, 0.92f});
Text& MakeText(Widget& parent, const std::string& name, const std::string& text, float x, float y,
               float w, float h, float fontSize = 40, Color color = Color::White());
// A button with a centred label child; `onClick` is added as its first listener when set.
Button& MakeButton(Widget& parent, const std::string& name, const std::string& label, float x,
                   float y, float w, float h, std::function<void()> onClick = {});
Image& MakeImage(Widget& parent, const std::string& name, float x, float y, float w, float h,
                 Color color = Color::White());
Slider& MakeSlider(Widget& parent, const std::string& name, float x, float y, float w, float h);

}  // namespace UiFactory
