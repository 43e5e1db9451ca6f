/*
 * Builds an animation state machine as index-linked tables, either call by call or from JSON text.
 * States and parameters keep the order they are added in, and transitions, conditions and
 * behaviours refer to them by position, so whatever is referred to has to be added first. The Add
 * and Set methods check their input with asserts alone, which vanish under NDEBUG; FromJson
 * therefore tests the text itself before calling them. It reads parameters, states, the default
 * state and then transitions, and a fault ends the load with one logged line and a null result.
 */
#include "platform/animation/AnimatorController.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <cmath>
#include <optional>

#include "platform/Debug.h"
#include "platform/animation/StateMachineBehaviour.h"

// The returned index is what conditions store. Defaults are floats for both types, so a bool has
// to come in as 0 or 1.
int AnimatorController::AddParameter(std::string name, ParameterType type, float defaultValue) {
  assert(FindParameter(name) < 0 && "parameter names are unique");
  parameters_.push_back({std::move(name), type, defaultValue});
  return static_cast<int>(parameters_.size()) - 1;
}

int AnimatorController::AddState(State state) {
  assert(FindState(state.name) < 0 && "state names are unique");
  assert(state.lengthSeconds > 0 && state.speed >= 0);
  states_.push_back(std::move(state));
  return static_cast<int>(states_.size()) - 1;
}

// AnyState is -1, so the lower bound lets it through for `from`, while `to` has to be a real
// state: with three states, `from` may be -1 to 2 and `to` 0 to 2.
void AnimatorController::AddTransition(Transition transition) {
  assert(transition.from >= AnyState && transition.from < static_cast<int>(states_.size()));
  assert(transition.to >= 0 && transition.to < static_cast<int>(states_.size()));
  assert(transition.durationSeconds >= 0);
  // `c` is read only inside the assert, so without maybe_unused an NDEBUG build could warn about
  // it.
  for ([[maybe_unused]] const Condition& c : transition.conditions) {
    assert(c.parameter >= 0 && c.parameter < static_cast<int>(parameters_.size()));
  }
  transitions_.push_back(std::move(transition));
}

void AnimatorController::SetDefaultState(int state) {
  assert(state >= 0 && state < static_cast<int>(states_.size()));
  defaultState_ = state;
}

// A state may be given several behaviours; the pairs stay in the order added. An empty factory
// fails the assert.
void AnimatorController::AddBehaviour(int state, BehaviourFactory make) {
  assert(state >= 0 && state < static_cast<int>(states_.size()) && make);
  behaviours_.emplace_back(state, std::move(make));
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------- JSON

namespace {

using Json = nlohmann::json;

// Reads the fields of one controller file; the first fault found is kept in `error`.
class Reader {
 public:
  std::string error;

  // Returns false in every case, so Number can record a fault and clear its flag in one
  // assignment. Later faults are dropped: if length and speed are both bad, length is the one
  // reported.
  bool Fail(const std::string& field, const std::string& what) {
    if (error.empty()) error = field + ": " + what;
    return false;
  }
  std::optional<std::string> Name(const Json& node, const std::string& field) {
    if (!node.contains("name") || !node["name"].is_string() || node["name"].get<std::string>().empty()) {
      Fail(field + ".name", "must be a non-empty string");
      return std::nullopt;
    }
    return node["name"].get<std::string>();
  }
  // An optional number; `ok` tells whether it is in range.
  float Number(const Json& node, const char* key, float fallback, const std::string& field, bool positive,
               bool& ok) {
    // A missing key leaves `ok` untouched and nothing here sets it to true, so one flag can gather
    // several calls before it is checked.
    if (!node.contains(key)) return fallback;
    const Json& v = node[key];
    // The type test has to come first, because get<double> throws on a string. With `positive` a 0
    // is refused, as for a length; without it 0 passes, as for a speed.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || (positive ? v.get<double>() <= 0 : v.get<double>() < 0)) {
      ok = Fail(field + "." + key, positive ? "must be a number above 0" : "must be a number, 0 or more");
      return fallback;
    }
    return v.get<float>();
  }
};

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(std::string_view text, std::string_view source) {
  // Gives back nullptr so that each check can log and leave in a single return; the half-built
  // controller is freed with its shared_ptr.
  auto fail = [source](const std::string& why) {
    Debug::LogError("animator controller " + std::string(source) + ": " + why);
    return nullptr;
  };
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::parse_error& e) {
    return fail("not valid JSON (at byte " + std::to_string(e.byte) + ")");
  }
  if (!root.is_object()) return fail("the top level must be an object");

  auto controller = std::make_shared<AnimatorController>();
  Reader r;
  bool ok = true;

  if (root.contains("parameters")) {
    const Json& list = root["parameters"];
    if (!list.is_array()) return fail("parameters: must be an array");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string field = "parameters[" + std::to_string(i) + "]";
      const Json& p = list[i];
      if (!p.is_object()) return fail(field + ": must be an object");
      auto name = r.Name(p, field);
      if (!name) return fail(r.error);
      if (controller->FindParameter(*name) >= 0) return fail(field + ".name: '" + *name + "' appears twice");
      // A missing or non-string type becomes "", which matches neither branch and ends in the type
      // error below.
      const std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
      if (type == "bool") {
        if (p.contains("default") && !p["default"].is_boolean()) return fail(field + ".default: must be true or false");
        // value() throws when the key holds another type, so the boolean check above has to stay
        // ahead of it.
        controller->AddParameter(*name, ParameterType::Bool, p.value("default", false) ? 1.0f : 0.0f);
      } else if (type == "float") {
        const bool given = p.contains("default");
        if (given && (!p["default"].is_number() || !std::isfinite(p["default"].get<double>()))) {
          return fail(field + ".default: must be a number");
        }
        controller->AddParameter(*name, ParameterType::Float, given ? p["default"].get<float>() : 0.0f);
      } else {
        return fail(field + ".type: must be \"bool\" or \"float\"");
      }
    }
  }

  // The default state index starts at 0, so an empty list would leave it pointing at nothing.
  if (!root.contains("states") || !root["states"].is_array() || root["states"].empty()) {
    return fail("states: must be an array of at least one state");
  }
  const Json& states = root["states"];
  for (size_t i = 0; i < states.size(); ++i) {
    const std::string field = "states[" + std::to_string(i) + "]";
    const Json& s = states[i];
    if (!s.is_object()) return fail(field + ": must be an object");
    auto name = r.Name(s, field);
    if (!name) return fail(r.error);
    if (controller->FindState(*name) >= 0) return fail(field + ".name: '" + *name + "' appears twice");
    State state;
    state.name = *name;
    state.lengthSeconds = r.Number(s, "length", 1.0f, field, true, ok);
    state.speed = r.Number(s, "speed", 1.0f, field, false, ok);
    // One check covers both numbers above, before the state is added.
    if (!ok) return fail(r.error);
    if (s.contains("loop")) {
      if (!s["loop"].is_boolean()) return fail(field + ".loop: must be true or false");
      state.loop = s["loop"].get<bool>();
    }
    if (s.contains("rootVelocity")) {
      const Json& v = s["rootVelocity"];
      if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
        return fail(field + ".rootVelocity: must be three numbers [x, y, z]");
      }
      state.rootVelocity = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }
    controller->AddState(std::move(state));
  }

  if (root.contains("defaultState")) {
    const Json& d = root["defaultState"];
    // The name is resolved against the states already added, so this block has to follow them. A
    // value that is not a string gives -1, the same as an unknown name.
    const int index = d.is_string() ? controller->FindState(d.get<std::string>()) : -1;
    if (index < 0) return fail("defaultState: must name one of the states");
    controller->SetDefaultState(index);
  }

  if (root.contains("transitions")) {
    const Json& list = root["transitions"];
    if (!list.is_array()) return fail("transitions: must be an array");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string field = "transitions[" + std::to_string(i) + "]";
      const Json& t = list[i];
      if (!t.is_object()) return fail(field + ": must be an object");
      Transition transition;
      const std::string from = t.contains("from") && t["from"].is_string() ? t["from"].get<std::string>() : "";
      // FindState gives -1 for an unknown name, which is also the value of AnyState. The check
      // below therefore compares the text too; without that, a misspelt `from` would quietly
      // become a transition out of any state.
      transition.from = from == "any" ? AnyState : controller->FindState(from);
      if (from != "any" && transition.from < 0) return fail(field + ".from: must name a state or be \"any\"");
      const std::string to = t.contains("to") && t["to"].is_string() ? t["to"].get<std::string>() : "";
      // A missing `to` arrives here as "", which no state can match because Name refuses empty
      // names.
      transition.to = controller->FindState(to);
      if (transition.to < 0) return fail(field + ".to: must name a state");
      transition.durationSeconds = r.Number(t, "duration", 0.25f, field, false, ok);
      if (t.contains("exitTime")) {
        transition.hasExitTime = true;
        transition.exitTime = r.Number(t, "exitTime", 1.0f, field, false, ok);
      }
      if (!ok) return fail(r.error);
      if (t.contains("conditions")) {
        const Json& conditions = t["conditions"];
        if (!conditions.is_array()) return fail(field + ".conditions: must be an array");
        for (size_t k = 0; k < conditions.size(); ++k) {
          const std::string cf = field + ".conditions[" + std::to_string(k) + "]";
          const Json& c = conditions[k];
          const std::string pname =
              c.is_object() && c.contains("parameter") && c["parameter"].is_string() ? c["parameter"].get<std::string>() : "";
          const int p = controller->FindParameter(pname);
          if (p < 0) return fail(cf + ".parameter: must name a parameter");
          // The parameter's declared type decides which keys are read, so "greater" on a bool is
          // not looked at. For a float, "greater" is tried before "less" and only one is kept; a
          // range such as 1 to 3 takes two conditions, greater 1 and less 3.
          const bool isBool = controller->Parameters()[static_cast<size_t>(p)].type == ParameterType::Bool;
          Condition condition;
          condition.parameter = p;
          if (isBool) {
            if (!c.contains("is") || !c["is"].is_boolean()) return fail(cf + ".is: a bool parameter needs true or false");
            condition.mode = c["is"].get<bool>() ? ConditionMode::If : ConditionMode::IfNot;
          } else if (c.contains("greater") && c["greater"].is_number()) {
            condition.mode = ConditionMode::Greater;
            condition.threshold = c["greater"].get<float>();
          } else if (c.contains("less") && c["less"].is_number()) {
            condition.mode = ConditionMode::Less;
            condition.threshold = c["less"].get<float>();
          } else {
            return fail(cf + ": a float parameter needs \"greater\" or \"less\" and a number");
          }
          transition.conditions.push_back(condition);
        }
      }
      // An empty conditions array counts as none. From Idle to Walk with only a duration is
      // refused; adding an exitTime of 1.0 makes it acceptable.
      if (transition.conditions.empty() && !transition.hasExitTime) {
        return fail(field + ": needs conditions or an exitTime, or it would fire at once for ever");
      }
      // Every index has been resolved by now, so the asserts in AddTransition hold.
      controller->AddTransition(std::move(transition));
    }
  }
  return controller;
}
