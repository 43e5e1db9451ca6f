// What a character's animator shows this frame, for the front end to draw: the state playing,
// how far into it, and the state it is blending into. Plain data, no drawing.
#pragma once

#include <string_view>

struct CharacterPose {
  int state = -1;                 // state index in the controller, -1 before the first tick
  std::string_view stateName;     // valid while the controller lives
  float phase = 0;                // [0..1) through the state's cycle (AnimatorStateInfo::Phase)
  int nextState = -1;             // the state being blended in, -1 when none
  std::string_view nextStateName;
  float nextPhase = 0;
  float blend = 0;                // weight of nextState [0..1]; 0 shows only `state`
};
