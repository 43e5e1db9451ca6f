// Where an animator is in one state: plain data handed to state behaviours and the front end.
#pragma once

#include <string_view>

struct AnimatorStateInfo {
  int index = -1;              // state index in the controller, -1 for none
  std::string_view name;       // valid while the controller lives
  float normalizedTime = 0;    // time in the state / its length: 1.5 is halfway through the second loop
  float lengthSeconds = 0;
  bool loop = false;

  bool IsName(std::string_view n) const { return name == n; }
  // Where in its cycle the state is [0..1): loops wrap, a one-shot holds at 1 once done.
  float Phase() const;
};
