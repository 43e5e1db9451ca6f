/*
 * Keeps the entries as child objects of the container and arranges them all afresh after each add,
 * clear or scroll. Layout rereads the children every time instead of keeping its own list, while
 * the count follows adds and clears alone.
 */
#include "monetisation/MoreAppsScrollController.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "monetisation/ItemView.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"

void MoreAppsScrollController::AddItem(ItemContainer itemData) {
  assert(_itemTemplate.IsSet() && "the more-apps list needs an entry template");
  Widget* fitter = _fitter.Get();
  if (!fitter) {
    Debug::LogError("MoreAppsPage: the list has no container for its entries");
    return;
  }
  GameObject& copy = Object::Instantiate(_itemTemplate, {}, Quaternion::Identity(), &fitter->GetTransform());
  ItemView* view = copy.GetComponent<ItemView>();
  assert(view && "the entry template carries an ItemView");
  // An empty btnAction is not added, since calling an empty std::function throws.
  if (Button* button = view->btn.Get(); button && itemData.btnAction) button->onClick.AddListener(itemData.btnAction);
  if (Text* name = view->appName.Get()) name->text = itemData.appName;
  if (Image* icon = view->icon.Get()) icon->sprite = itemData.sprite;
  copy.GetTransform().SetLocalScale(Vector3::One());
  ++_itemCount;
  Layout();
}

void MoreAppsScrollController::ClearList() {
  // Reset by hand because the destroyed children stay under the container until the frame ends.
  _itemCount = 0;
  if (Widget* fitter = _fitter.Get()) {
    for (Transform* child : fitter->GetTransform().Children()) Object::Destroy(child->GetGameObject());
  }
  scroll_ = 0;
  Layout();
}

void MoreAppsScrollController::ScrollBy(float pixels) {
  scroll_ += pixels;
  Layout();
}

void MoreAppsScrollController::Layout() {
  Widget* fitter = _fitter.Get();
  if (!fitter) return;
  std::vector<Widget*> entries;
  for (Transform* child : fitter->GetTransform().Children()) {
    GameObject& o = child->GetGameObject();
    if (o.IsDestroying()) continue;  // cleared this frame, gone at its end
    if (Widget* w = o.GetComponent<Widget>()) entries.push_back(w);
  }
  // Three entries at 150 make a height of 450, with centres at 150, 0 and -150 from the
  // container's middle, first entry on top.
  const float height = EntryHeight * static_cast<float>(entries.size());
  fitter->SetSize({fitter->Size().x, height});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i]->SetPosition({0, height * 0.5f - EntryHeight * (static_cast<float>(i) + 0.5f)});
  }
  // The container's top sits at the viewport's top, moved up by the scroll.
  float viewport = height;
  if (Transform* parent = fitter->GetTransform().Parent()) {
    if (Widget* view = parent->GetGameObject().GetComponent<Widget>()) viewport = view->Size().y;
  }
  // Clamped here, after the height is known, so a shorter list also pulls the scroll back. A
  // height of 450 in a viewport of 300 allows 0 to 150; a list that fits allows only 0.
  scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, height - viewport));
  // With those sizes and no scroll, y is 150 - 225 = -75, which puts the container's top edge at
  // 150, the viewport's top.
  fitter->SetPosition({fitter->Position().x, viewport * 0.5f - height * 0.5f + scroll_});
}
