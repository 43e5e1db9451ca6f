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
  // Stable: canvases of one sort order keep scene order, the active scene's first.
  std::stable_sort(roots_.begin(), roots_.end(),
                   [](const Canvas* a, const Canvas* b) { return a->SortOrder() < b->SortOrder(); });
  for (Canvas* c : roots_) Walk(c->GetGameObject(), Vector2(0, 0), scaler, nullptr);
}

void UiLayout::Walk(GameObject& object, Vector2 parentCenter, const CanvasScaler& scaler, Button* button) {
  Vector2 center = parentCenter;
  if (Widget* w = object.GetComponent<Widget>()) {
    center = parentCenter + w->Position();
    const ScreenRect rect = scaler.ToScreen(center, w->Size());
    if (w->IsActiveAndEnabled()) {
      if (auto* b = dynamic_cast<Button*>(w)) {
        button = b;
        items_.push_back({UiItemKind::Button, w, rect, b, true});
      } else if (auto* d = dynamic_cast<DriveControl*>(w)) {
        items_.push_back({UiItemKind::DriveControl, w, rect, nullptr, d->kind != DriveControl::Kind::TiltHint});
      } else if (auto* s = dynamic_cast<Slider*>(w)) {
        (void)s;
        items_.push_back({UiItemKind::Slider, w, rect, button, true});
      } else if (auto* i = dynamic_cast<Image*>(w)) {
        items_.push_back({UiItemKind::Image, w, rect, button, i->color.a > 0});
      } else if (auto* p = dynamic_cast<Panel*>(w)) {
        items_.push_back({UiItemKind::Panel, w, rect, button, p->color.a > 0});
      } else if (dynamic_cast<Sketch*>(w)) {
        items_.push_back({UiItemKind::Sketch, w, rect, button, false});
      } else if (dynamic_cast<Text*>(w)) {
        items_.push_back({UiItemKind::Text, w, rect, button, false});
      } else if (object.GetComponent<Compass>()) {
        items_.push_back({UiItemKind::Compass, w, rect, button, false});
      }
    }
  }
  for (Transform* child : object.GetTransform().Children()) {
    GameObject& c = child->GetGameObject();
    if (c.ActiveSelf() && !c.IsDestroying()) Walk(c, center, scaler, button);
  }
}

const UiItem* UiLayout::HitTest(Vector2 screen) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (it->blocksPointer && it->rect.Contains(screen)) return &*it;
  }
  return nullptr;
}

Button* UiLayout::ButtonAt(Vector2 screen) const {
  const UiItem* hit = HitTest(screen);
  return hit ? hit->button : nullptr;
}

bool UiLayout::IsUncovered(const UiItem& item) const {
  const UiItem* top = HitTest(item.rect.Center());
  if (!top) return false;
  if (top == &item) return true;
  // Parts of a button (its image, its label) leave it uncovered.
  return item.kind == UiItemKind::Button && top->button == item.button;
}

bool UiLayout::DriveControlsShown() const {
  for (const UiItem& i : items_) {
    if (i.kind == UiItemKind::DriveControl && IsUncovered(i)) return true;
  }
  return false;
}

bool UiClickTracker::PointerUp(Button* at) {
  Button* pressed = pressed_.Get();
  pressed_ = nullptr;
  return pressed && pressed == at && pressed->Press();
}
