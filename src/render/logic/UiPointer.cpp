#include "render/logic/UiPointer.h"

#include <algorithm>
#include <cmath>

#include "platform/Button.h"
#include "platform/Slider.h"
#include "platform/vehicle/OnScreenControls.h"
#include "render/logic/UiLayout.h"

namespace {

using Kind = DriveControl::Kind;

float AngleDegrees(Vector2 centre, Vector2 p) {
  return std::atan2(p.y - centre.y, p.x - centre.x) * Mathf::Rad2Deg;
}

// The turn from one angle to the next the short way round, so a drag across the seam at
// 180 degrees does not read as a whole turn back.
float Wrap(float degrees) {
  while (degrees > 180.0f) degrees -= 360.0f;
  while (degrees <= -180.0f) degrees += 360.0f;
  return degrees;
}

void DragSlider(Slider& s, const ScreenRect& r, Vector2 p) {
  const float t = r.Width() > 0 ? Mathf::Clamp01((p.x - r.x0) / r.Width()) : 0.0f;
  s.SetValue(s.MinValue() + t * (s.MaxValue() - s.MinValue()));
}

void MoveStick(DriveControl& c, const ScreenRect& r, Vector2 p) {
  const float radius = std::max(std::min(r.Width(), r.Height()) * 0.5f, 1.0f);
  Vector2 v{(p.x - r.Center().x) / radius, (r.Center().y - p.y) / radius};  // up positive
  const float len = v.Magnitude();
  if (len > 1.0f) v = v * (1.0f / len);
  c.value = v;
}

}  // namespace

UiPointer::Grab* UiPointer::Find(int pointer) {
  for (Grab& g : grabs_) {
    if (g.pointer == pointer) return &g;
  }
  return nullptr;
}

bool UiPointer::Holds(int pointer) const {
  return std::any_of(grabs_.begin(), grabs_.end(), [pointer](const Grab& g) { return g.pointer == pointer; });
}

Button* UiPointer::Held() const {
  for (const Grab& g : grabs_) {
    if (Button* b = g.button.Get()) return b;
  }
  return nullptr;
}

bool UiPointer::Down(int pointer, Vector2 screen, const UiLayout& layout) {
  if (Grab* old = Find(pointer)) {
    Let(*old);  // a lost release: the old press ends without a click
    std::erase_if(grabs_, [pointer](const Grab& g) { return g.pointer == pointer; });
  }
  const UiItem* hit = layout.HitTest(screen);
  if (!hit) return false;
  Grab g;
  g.pointer = pointer;
  g.rect = hit->rect;
  if (hit->button) {
    g.button = hit->button;
  } else if (hit->kind == UiItemKind::Slider) {
    auto* s = static_cast<Slider*>(hit->widget);
    // A slider nobody listens to is a gauge (the loading bar): it takes the press, no more.
    if (s->onValueChanged.ListenerCount() > 0) {
      g.slider = s;
      DragSlider(*s, g.rect, screen);
    }
  } else if (hit->kind == UiItemKind::DriveControl) {
    auto* c = static_cast<DriveControl*>(hit->widget);
    g.control = c;
    c->held = true;
    std::erase_if(returning_, [c](const Handle<DriveControl>& h) { return h.Get() == c || !h; });
    if (c->kind == Kind::Wheel) g.lastAngle = AngleDegrees(g.rect.Center(), screen);
    if (c->kind == Kind::Stick) MoveStick(*c, g.rect, screen);
  }
  grabs_.push_back(g);
  return true;
}

void UiPointer::Move(int pointer, Vector2 screen) {
  Grab* g = Find(pointer);
  if (!g) return;
  if (Slider* s = g->slider.Get()) DragSlider(*s, g->rect, screen);
  DriveControl* c = g->control.Get();
  if (!c) return;
  if (c->kind == Kind::Wheel) {
    const float angle = AngleDegrees(g->rect.Center(), screen);
    // Clockwise on screen turns right. Near the hub the angle jumps about: ignore it there.
    const Vector2 d = screen - g->rect.Center();
    if (d.Magnitude() > std::min(g->rect.Width(), g->rect.Height()) * 0.08f) {
      c->value.x = std::clamp(c->value.x + Wrap(angle - g->lastAngle) / DriveControl::kWheelLockDegrees, -1.0f, 1.0f);
      g->lastAngle = angle;
    }
  } else if (c->kind == Kind::Stick) {
    MoveStick(*c, g->rect, screen);
  }
}

void UiPointer::Let(Grab& g) {
  if (DriveControl* c = g.control.Get()) {
    c->held = false;
    if (c->kind == Kind::Stick) c->value = {};
    if (c->kind == Kind::Wheel) returning_.emplace_back(c);
  }
}

bool UiPointer::Up(int pointer, Vector2 screen, const UiLayout& layout) {
  Grab* g = Find(pointer);
  if (!g) return false;
  Move(pointer, screen);
  Button* pressed = g->button.Get();
  Let(*g);
  std::erase_if(grabs_, [pointer](const Grab& x) { return x.pointer == pointer; });
  // The press ends first: a click that loads a scene or opens a panel sees a clean state.
  if (pressed && layout.ButtonAt(screen) == pressed) pressed->Press();
  return true;
}

void UiPointer::ReleaseAll() {
  for (Grab& g : grabs_) Let(g);
  grabs_.clear();
}

void UiPointer::Tick(float realSeconds) {
  const float step = kWheelReturnPerSecond * std::max(realSeconds, 0.0f);
  std::erase_if(returning_, [step](const Handle<DriveControl>& h) {
    DriveControl* c = h.Get();
    if (!c || c->held) return true;
    const float x = c->value.x;
    c->value.x = std::fabs(x) <= step ? 0.0f : x - std::copysign(step, x);
    return c->value.x == 0.0f;
  });
}
