// One entry of the more-apps list as the scene shows it: icon, name and button.
#pragma once

#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Image.h"
#include "platform/Text.h"

class ItemView : public Component {
 public:
  Handle<Image> icon;
  Handle<Text> appName;
  Handle<Button> btn;
};
