// The more-apps page's built-in list, set in the scene: what the page shows before (or
// without) a downloaded descriptor. Only AndroidApps is read. MoreAppsHandler removes this
// component once it has taken the list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Sprite.h"

struct ItemElement {
  std::shared_ptr<const Sprite> AppIcon;
  std::string AppName;
  std::string AppId;  // store package id
};

class ItemLoader : public Component {
 public:
  std::vector<ItemElement> AndroidApps;
  std::vector<ItemElement> IosApps;  // the other platform's list; never read
};
