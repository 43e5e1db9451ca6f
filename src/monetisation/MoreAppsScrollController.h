// The more-apps page's list: entries copied from a template into a container that is sized to
// them and scrolls within its parent.
#pragma once

#include "monetisation/ItemContainer.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Template.h"
#include "platform/Widget.h"

class MoreAppsScrollController : public Component {
 public:
  Template _itemTemplate;   // one entry: an image object carrying an ItemView
  Handle<Widget> _fitter;   // holds the entries, one below the other; its parent is the viewport
  float EntryHeight = 150;  // reference pixels from one entry's centre to the next [Limit: > 0]

  // Adds an entry at the end of the list: a copy of the template whose button runs
  // itemData.btnAction and which shows its name and icon.
  void AddItem(ItemContainer itemData);
  // Removes every entry (their objects go at the end of the frame); the container stays.
  void ClearList();
  // Entries added since the last ClearList.
  int ItemCount() const { return _itemCount; }
  // Moves the list by `pixels` (positive: further down it), kept within the entries.
  void ScrollBy(float pixels);
  float ScrollOffset() const { return scroll_; }

 private:
  void Layout();

  int _itemCount = 0;
  float scroll_ = 0;  // reference pixels from the top of the list
};
