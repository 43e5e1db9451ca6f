// A character template's animation state machine, as data: parameters, states (idle, walk,
// sit, fall ...), transitions on parameter conditions or at an exit time, and the behaviours
// attached to states. Shared by every animator of the template; never changed while in use.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

class StateMachineBehaviour;

class AnimatorController {
 public:
  enum class ParameterType { Bool, Float };
  struct Parameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    float defaultValue = 0;  // a bool is 0 or 1
  };
  enum class ConditionMode { If, IfNot, Greater, Less };
  struct Condition {
    int parameter = 0;  // index into Parameters()
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;  // Greater and Less only
  };
  struct State {
    std::string name;
    float lengthSeconds = 1.0f;  // one cycle of its motion [Limit: > 0]
    bool loop = true;
    float speed = 1.0f;          // playback rate [Limit: >= 0]
    Vector3 rootVelocity;        // m/s in the character's own axes, applied with root motion
  };
  static constexpr int AnyState = -1;
  struct Transition {
    int from = AnyState;         // a state index, or AnyState
    int to = 0;
    std::vector<Condition> conditions;  // all must hold
    float durationSeconds = 0.25f;      // blend time [Limit: >= 0]
    bool hasExitTime = false;           // also wait until the state's normalized time reaches
    float exitTime = 1.0f;              // this
  };
  using BehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;

  // ---- building (before the controller is handed to animators) ----
  int AddParameter(std::string name, ParameterType type, float defaultValue = 0);
  int AddState(State state);  // the first state added is the default until SetDefaultState
  void AddTransition(Transition transition);
  void SetDefaultState(int state);
  // Each animator using this controller makes its own behaviour with `make` for `state`.
  void AddBehaviour(int state, BehaviourFactory make);

  // Reads a controller from JSON (the format is at the end of this header). Null, with one
  // error line naming `source`, the field and what is wrong, when the text is bad.
  static std::shared_ptr<AnimatorController> FromJson(std::string_view text, std::string_view source);

  // ---- reading ----
  int FindParameter(std::string_view name) const;  // -1 when absent
  int FindState(std::string_view name) const;      // -1 when absent
  const std::vector<Parameter>& Parameters() const { return parameters_; }
  const std::vector<State>& States() const { return states_; }
  const std::vector<Transition>& Transitions() const { return transitions_; }
  int DefaultState() const { return defaultState_; }
  const std::vector<std::pair<int, BehaviourFactory>>& Behaviours() const { return behaviours_; }

 private:
  std::vector<Parameter> parameters_;
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::vector<std::pair<int, BehaviourFactory>> behaviours_;
  int defaultState_ = 0;
};

// The JSON form (content/data), every field but names optional:
// {
//   "parameters": [ {"name": "Walk", "type": "bool", "default": false},
//                   {"name": "Speed", "type": "float", "default": 0} ],
//   "states": [ {"name": "Idle", "length": 2.0, "loop": true, "speed": 1.0},
//               {"name": "Walk", "length": 1.1, "rootVelocity": [0, 0, 1.4]} ],
//   "defaultState": "Idle",
//   "transitions": [ {"from": "Idle", "to": "Walk", "duration": 0.2,
//                     "conditions": [ {"parameter": "Walk", "is": true} ]},
//                    {"from": "any", "to": "Fall", "conditions": [ {"parameter": "Speed", "greater": 8} ]},
//                    {"from": "Fall", "to": "Idle", "exitTime": 1.0} ]
// }
// A condition is "is" (bool), "greater" or "less" (float). "exitTime" turns the exit time on.
