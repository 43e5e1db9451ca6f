// A component kind whose enabled members the front end walks each frame instead of searching
// the scene: a class T derives from EnabledRegistry<T> and T::Enabled() lists every T enabled
// on an active object, in the order they were enabled. A T that overrides OnEnable or
// OnDisable calls these first.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/Component.h"

template <class T>
class EnabledRegistry : public Component {
 public:
  static const std::vector<T*>& Enabled() { return enabled_; }

 protected:
  void OnEnable() override { enabled_.push_back(static_cast<T*>(this)); }
  void OnDisable() override { std::erase(enabled_, static_cast<T*>(this)); }

 private:
  static inline std::vector<T*> enabled_;
};
