// One entry of the more-apps list before it is shown.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Sprite.h"

struct ItemContainer {
  std::shared_ptr<const Sprite> sprite;  // the app's icon; may be null
  std::string appName;
  std::function<void()> btnAction;  // what the entry's button does
};
