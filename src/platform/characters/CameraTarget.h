// What a follow camera follows: a target a tracker sets each frame.
#pragma once

#include "platform/Component.h"
#include "platform/Handle.h"

class CameraTarget : public Component {
 public:
  Handle<GameObject> target;
};
