#include "render/logic/UiFocus.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/ButtonNames.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "render/logic/UiLayout.h"

namespace {

// Dialogs first, then leaving the screen. (The gameplay screen pauses and continues on Esc
// and Start itself.)
constexpr const char* kBackNames[] = {
    ButtonNames::HouseAdvertClose, ButtonNames::MoreAppsClose, ButtonNames::PromoOk,
    ButtonNames::RateUsLater,      ButtonNames::AdvertisementReject, ButtonNames::CancelPaint,
    ButtonNames::BriefingOk,       ButtonNames::Back,
};

// Reading order: rows from the top (centres within a row's tolerance count as one row),
// then left to right.
bool ReadsBefore(const UiItem* a, const UiItem* b) {
  const Vector2 ca = a->rect.Center(), cb = b->rect.Center();
  const float tolerance = std::min(a->rect.Height(), b->rect.Height()) * 0.5f;
  if (std::fabs(ca.y - cb.y) > tolerance) return ca.y < cb.y;
  return ca.x < cb.x;
}

}  // namespace

std::span<const char* const> UiFocus::BackButtonNames() { return kBackNames; }

Button* UiFocus::BackButton(const UiLayout& layout) {
  for (const char* name : kBackNames) {
    for (const UiItem& item : layout.Items()) {
      if (item.kind != UiItemKind::Button || item.widget->GetGameObject().Name() != name) continue;
      if (item.button->IsInteractable() && layout.IsUncovered(item)) return item.button;
    }
  }
  return nullptr;
}

void UiFocus::Candidates(const UiLayout& layout) {
  candidates_.clear();
  for (const UiItem& item : layout.Items()) {
    if (item.kind == UiItemKind::Button && item.button->IsInteractable() && layout.IsUncovered(item)) {
      candidates_.push_back(&item);
    }
  }
}

const UiItem* UiFocus::ItemOf(const Button* b) const {
  for (const UiItem* i : candidates_) {
    if (i->button == b) return i;
  }
  return nullptr;
}

Button* UiFocus::MainButton() const {
  // The biggest button is the screen's main one (PLAY, SELECT, CONTINUE); the first on ties.
  const UiItem* best = nullptr;
  for (const UiItem* i : candidates_) {
    if (!best || i->rect.Width() * i->rect.Height() > best->rect.Width() * best->rect.Height() + 0.5f) best = i;
  }
  return best ? best->button : nullptr;
}

Button* UiFocus::Toward(Button* from, UiNav nav) const {
  const UiItem* start = ItemOf(from);
  if (!start) return MainButton();
  if (nav == UiNav::Next) {
    std::vector<const UiItem*> order = candidates_;
    std::stable_sort(order.begin(), order.end(), ReadsBefore);
    auto it = std::find(order.begin(), order.end(), start);
    return (it + 1 == order.end() ? order.front() : *(it + 1))->button;
  }
  const Vector2 c = start->rect.Center();
  // Within 45 degrees of the way asked first; failing that, anything on that side.
  for (bool cone : {true, false}) {
    if (const UiItem* best = Nearest(start, c, nav, cone)) return best->button;
  }
  return from;
}

const UiItem* UiFocus::Nearest(const UiItem* start, Vector2 c, UiNav nav, bool cone) const {
  const UiItem* best = nullptr;
  float bestScore = 0;
  for (const UiItem* i : candidates_) {
    if (i == start) continue;
    const Vector2 d = i->rect.Center() - c;  // y down
    float along = 0, across = 0;
    switch (nav) {
      case UiNav::Right: along = d.x; across = d.y; break;
      case UiNav::Left: along = -d.x; across = d.y; break;
      case UiNav::Down: along = d.y; across = d.x; break;
      case UiNav::Up: along = -d.y; across = d.x; break;
      default: break;
    }
    if (along < 1.0f || (cone && std::fabs(across) > along)) continue;
    // Straight ahead beats nearer but off to the side.
    const float score = along + 2.0f * std::fabs(across);
    if (!best || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

bool UiFocus::Apply(UiNav nav, const UiLayout& layout) {
  Candidates(layout);
  if (nav == UiNav::Back) {
    Button* back = BackButton(layout);
    return back && back->Press();
  }
  Button* current = focus_.Get();
  if (!ItemOf(current)) current = nullptr;
  if (!shown_ || !current) {
    // The first command only shows where the focus is.
    focus_ = MainButton();
    shown_ = focus_.Get() != nullptr;
    return shown_;
  }
  if (nav == UiNav::Press) return current->Press();
  focus_ = Toward(current, nav);
  return true;
}

void UiFocus::Refresh(const UiLayout& layout) {
  if (!shown_) return;
  Candidates(layout);
  if (!ItemOf(focus_.Get())) focus_ = MainButton();
  if (!focus_.Get()) shown_ = false;
}
