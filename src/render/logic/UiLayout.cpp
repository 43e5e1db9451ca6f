#include "render/logic/UiLayout.h"

#include <algorithm>

#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Sketch.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "platform/Widget.h"
#include "platform/compass/Compass.h"
#include "platform/vehicle/OnScreenControls.h"

namespace {

// Rectangles that do not meet give zero width or height, not a negative one: x spans 0..10 and
// 20..30 give 20..10, which becomes 20..20.
ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
  ScreenRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  if (r.x1 < r.x0) r.x1 = r.x0;
  if (r.y1 < r.y0) r.y1 = r.y0;
  return r;
}

// Strict comparisons: rectangles that merely share an edge do not overlap.
bool Overlaps(const ScreenRect& a, const ScreenRect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// Starts at the parent, so an object's own canvas does not count.
bool UnderCanvas(const GameObject& o) {
  for (const Transform* t = o.GetTransform().Parent(); t; t = t->Parent()) {
    if (t->GetGameObject().GetComponent<Canvas>()) return true;
  }
  return false;
}

}  // namespace

void UiLayout::Build(Engine& engine, const CanvasScaler& scaler) {
  items_.clear();
  roots_.clear();
  engine.ForEachLiveObject([this](GameObject& o) {
    if (Canvas* c = o.GetComponent<Canvas>(); c && c->IsActiveAndEnabled() && !UnderCanvas(o)) roots_.push_back(c);
    return true;
  });
  // Stable: canvases of one sort order keep scene order, the active scene's first. An insertion
  // sort, since a frame has a handful of root canvases and std::stable_sort takes a buffer from
  // the heap every frame.
  for (size_t i = 1; i < roots_.size(); ++i) {
    for (size_t j = i; j > 0 && roots_[j]->SortOrder() < roots_[j - 1]->SortOrder(); --j) std::swap(roots_[j], roots_[j - 1]);
  }
  // Nothing clips outside a list's window: the whole plane, as far as a float goes.
  constexpr float kFar = 1e30f;
  for (Canvas* c : roots_) {
    // A root canvas is the whole window, whatever its own size says.
    const Vector2 growth = scaler.WindowInReference() - c->Size();
    Walk(c->GetGameObject(), Vector2(0, 0), growth, scaler, nullptr, {-kFar, -kFar, kFar, kFar});
  }
}

namespace {

// One axis of an anchored widget: where its centre moves and how much it grows when its
// parent is `growth` reference pixels larger than designed.
void Place(Anchor::Side side, float growth, float& center, float& size) {
  // With growth 480 the parent's edges each move out by 240, so Low shifts the centre by -240 and
  // keeps its distance to that edge, while Stretch keeps the centre and grows by 480.
  switch (side) {
    case Anchor::Side::Middle:
      break;
    case Anchor::Side::Low:
      center -= growth * 0.5f;
      break;
    case Anchor::Side::High:
      center += growth * 0.5f;
      break;
    case Anchor::Side::Stretch:
      size += growth;
      break;
  }
}

}  // namespace

UiLayout::Placed UiLayout::PlaceIn(const Widget& w, Vector2 parentCenter, Vector2 parentGrowth) {
  Placed p{parentCenter + w.Position(), w.Size()};
  const Anchor a = w.GetAnchor();
  Place(a.x, parentGrowth.x, p.center.x, p.size.x);
  Place(a.y, parentGrowth.y, p.center.y, p.size.y);
  // Growth is negative when the parent shrank: a stretched width of 100 with growth -150 ends at
  // 0, not -50.
  p.size = {std::max(p.size.x, 0.0f), std::max(p.size.y, 0.0f)};
  return p;
}

void UiLayout::Walk(GameObject& object, Vector2 parentCenter, Vector2 parentGrowth, const CanvasScaler& scaler,
                    Button* button, ScreenRect clip) {
  Vector2 center = parentCenter;
  Vector2 growth = parentGrowth;  // an object with no widget passes its parent's room on
  if (Widget* w = object.GetComponent<Widget>()) {
    // A nested canvas is placed by its anchor like other widgets; only a root one takes the
    // window's size.
    const bool root = dynamic_cast<Canvas*>(w) && !UnderCanvas(object);
    const Placed placed = root ? Placed{parentCenter, w->Size() + parentGrowth} : PlaceIn(*w, parentCenter, parentGrowth);
    center = placed.center;
    // Taken from the clamped size, so children see the room their parent really gained or lost.
    growth = placed.size - w->Size();
    // A rectangle without area is exempt from the early return below, because children of a
    // zero-sized holder may still be visible.
    const ScreenRect rect = scaler.ToScreen(center, placed.size);
    // Wholly outside a list's window: neither drawn nor under the pointer, nor its children.
    if (!Overlaps(rect, clip) && rect.Width() > 0 && rect.Height() > 0) return;
    const bool clipped = !Inside(rect, clip);
    // A disabled widget adds no item, yet its children are still walked and placed relative to it.
    if (w->IsActiveAndEnabled()) {
      auto add = [&](UiItemKind kind, Button* b, bool blocks) { items_.push_back({kind, w, rect, b, blocks, clip, clipped}); };
      if (auto* b = dynamic_cast<Button*>(w)) {
        button = b;
        add(UiItemKind::Button, b, true);
      } else if (auto* d = dynamic_cast<DriveControl*>(w)) {
        // Carries no button even when it lies on one: UiPointer::Down checks the button first and
        // would otherwise never hold the control.
        add(UiItemKind::DriveControl, nullptr, d->kind != DriveControl::Kind::TiltHint);
      } else if (dynamic_cast<Slider*>(w)) {
        add(UiItemKind::Slider, button, true);
      } else if (auto* i = dynamic_cast<Image*>(w)) {
        // A fully transparent image stays in the list but lets clicks through to what is under it.
        add(UiItemKind::Image, button, i->color.a > 0);
      } else if (auto* p = dynamic_cast<Panel*>(w)) {
        add(UiItemKind::Panel, button, p->color.a > 0);
      } else if (dynamic_cast<Sketch*>(w)) {
        add(UiItemKind::Sketch, button, false);
      } else if (dynamic_cast<Text*>(w)) {
        add(UiItemKind::Text, button, false);
      } else if (object.GetComponent<Compass>()) {
        add(UiItemKind::Compass, button, false);
      } else if (dynamic_cast<ScrollView*>(w)) {
        add(UiItemKind::ScrollView, button, true);
      }
    }
    // Narrowed after the view's own item was added, so that item keeps the outer clip and only
    // descendants get the smaller one.
    if (dynamic_cast<ScrollView*>(w)) clip = Intersect(clip, rect);
  }
  for (Transform* child : object.GetTransform().Children()) {
    GameObject& c = child->GetGameObject();
    if (c.ActiveSelf() && !c.IsDestroying()) Walk(c, center, growth, scaler, button, clip);
  }
}

// The result points into the list, so the next Build invalidates it.
const UiItem* UiLayout::HitTest(Vector2 screen) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (it->blocksPointer && it->rect.Contains(screen) && it->clip.Contains(screen)) return &*it;
  }
  return nullptr;
}

Button* UiLayout::ButtonAt(Vector2 screen) const {
  const UiItem* hit = HitTest(screen);
  return hit ? hit->button : nullptr;
}

// Compares addresses, so pass an element of Items(), not a copy. A Text never blocks the pointer
// and therefore always yields false.
bool UiLayout::IsUncovered(const UiItem& item) const {
  const UiItem* top = HitTest(item.rect.Center());
  if (!top) return false;
  if (top == &item) return true;
  // Parts of a button (its image, its label) leave it uncovered.
  return item.kind == UiItemKind::Button && top->button == item.button;
}

ScrollView* UiLayout::ScrollViewAt(Vector2 screen) const {
  const UiItem* hit = HitTest(screen);
  if (!hit) return nullptr;
  // Starts at the hit widget itself, so a gap between entries finds its own view; with nested
  // views the innermost wins.
  for (const Transform* t = &hit->widget->GetTransform(); t; t = t->Parent()) {
    if (auto* view = t->GetGameObject().GetComponent<ScrollView>()) return view;
  }
  return nullptr;
}

bool UiLayout::DriveControlsShown() const {
  for (const UiItem& i : items_) {
    if (i.kind == UiItemKind::DriveControl && IsUncovered(i)) return true;
  }
  return false;
}

bool UiClickTracker::PointerUp(Button* at) {
  Button* pressed = pressed_.Get();
  // Forgotten before Press runs, so code reached from the click sees no held button, and a release
  // elsewhere also ends the press.
  pressed_ = nullptr;
  return pressed && pressed == at && pressed->Press();
}
