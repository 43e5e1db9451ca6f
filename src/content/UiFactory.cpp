/*
 * Creates a game object for each widget, sets its rectangle and anchor, and returns a reference so
 * the caller can adjust it further. Most widgets go through Child; the canvas has no parent, and
 * the driving controls set their own anchor.
 */
#include "content/UiFactory.h"

#include "platform/vehicle/OnScreenControls.h"

namespace UiFactory {

// The axes are judged separately: a strip 1920 wide and 200 high at y = -440 stretches across but
// keeps its height.
Anchor BackdropAnchor(float x, float y, float w, float h) {
  Anchor a;
  if (x == 0 && w >= 1920) a.x = Anchor::Side::Stretch;
  if (y == 0 && h >= 1080) a.y = Anchor::Side::Stretch;
  return a;
}

namespace {
// The anchor is derived from the rectangle given here, so a caller that wants an edge or corner
// must set it afterwards.
template <class W>
W& Child(Widget& parent, const std::string& name, float x, float y, float w, float h) {
  GameObject& o = GameObject::Create(name);
  o.GetTransform().SetParent(&parent.GetTransform(), false);
  W& widget = o.AddComponent<W>();
  widget.SetRect(x, y, w, h);
  widget.SetAnchor(BackdropAnchor(x, y, w, h));
  return widget;
}
}  // namespace

Canvas& MakeCanvas(const std::string& name, int sortOrder) {
  GameObject& o = GameObject::Create(name);
  Canvas& c = o.AddComponent<Canvas>();
  c.SetRect(0, 0, 1920, 1080);
  c.SetSortOrder(sortOrder);
  return c;
}

Panel& MakePanel(Widget& parent, const std::string& name, float x, float y, float w, float h, Color color) {
  Panel& p = Child<Panel>(parent, name, x, y, w, h);
  p.color = color;
  return p;
}

Text& MakeText(Widget& parent, const std::string& name, const std::string& text, float x, float y,
               float w, float h, float fontSize, Color color) {
  Text& t = Child<Text>(parent, name, x, y, w, h);
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  return t;
}

Button& MakeButton(Widget& parent, const std::string& name, const std::string& label, float x,
                   float y, float w, float h, std::function<void()> onClick) {
  Button& b = Child<Button>(parent, name, x, y, w, h);
  // The label is a child covering the button's own rectangle, with type at 45% of its height: 36
  // for a button 80 high. An empty label creates no child.
  if (!label.empty()) MakeText(b, name + "Label", label, 0, 0, w, h, h * 0.45f);
  if (onClick) b.onClick.AddListener(std::move(onClick));
  return b;
}

Image& MakeImage(Widget& parent, const std::string& name, float x, float y, float w, float h, Color color) {
  Image& i = Child<Image>(parent, name, x, y, w, h);
  i.color = color;
  return i;
}

Slider& MakeSlider(Widget& parent, const std::string& name, float x, float y, float w, float h) {
  return Child<Slider>(parent, name, x, y, w, h);
}

// A plain full-size widget and the controls component share one object, with the widget added
// first.
OnScreenControls& MakeDriveControls(Canvas& canvas) {
  GameObject& controls = GameObject::Create("OnScreenControls");
  controls.GetTransform().SetParent(&canvas.GetTransform(), false);
  Widget& area = controls.AddComponent<Widget>();
  area.SetRect(0, 0, 1920, 1080);
  area.SetAnchor(Anchor::Fill());
  return controls.AddComponent<OnScreenControls>();
}

}  // namespace UiFactory
