// Builds UI-model objects for the scene builders: canvases, panels, texts, buttons, images,
// sliders. Positions and sizes are reference pixels of the 1920 x 1080 canvas. A widget that
// spans the whole canvas's width (or height) about its middle is a backdrop: it stretches to
// the window's edges on that axis. Every other widget keeps its place about the middle until
// its screen anchors it (Widget::SetAnchor) to an edge or a corner.
#pragma once

#include <functional>
#include <string>

#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Handle.h"
#include "platform/Image.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "platform/Widget.h"

class OnScreenControls;

namespace UiFactory {

// The anchor the factory gives a widget of that rectangle: Stretch on each axis it spans whole.
Anchor BackdropAnchor(float x, float y, float w, float h);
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
// The on-screen driving controls over the whole window, their corners kept at its corners.
OnScreenControls& MakeDriveControls(Canvas& canvas);

// A button's action that calls `action` of `target`, or nothing once `target` is gone.
template <class T>
std::function<void()> Bind(T& target, void (T::*action)()) {
  return [h = Handle<T>(target), action] {
    if (T* t = h.Get()) (t->*action)();
  };
}

}  // namespace UiFactory
