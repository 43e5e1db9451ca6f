/*
 * Feeds JSON text to AnimatorController::FromJson and checks both ways it can end. A well-formed
 * machine must come back with its states, parameters and transitions as written, and is then run
 * on a real Animator, since a field can be read correctly and still have no effect. A faulty text
 * must give a null controller and exactly one logged error, holding the file name passed in and
 * the place of the fault.
 */
#include "platform/animation/AnimatorController.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/animation/Animator.h"

namespace {

// The default is the second state, so a reader that just took the first would be noticed. "Walk"
// names both a parameter and a state, which must not clash. The last transition leaves out its
// duration, to bring the default blend into play.
constexpr const char* kPedestrian = R"({
  "parameters": [ {"name": "Walk", "type": "bool"},
                  {"name": "Speed", "type": "float", "default": -1} ],
  "states": [ {"name": "Idle", "length": 2.0},
              {"name": "Walk", "length": 1.1, "rootVelocity": [0, 0, 1.4]},
              {"name": "Fall", "length": 0.8, "loop": false} ],
  "defaultState": "Walk",
  "transitions": [ {"from": "Walk", "to": "Idle", "duration": 0,
                    "conditions": [ {"parameter": "Walk", "is": false} ]},
                   {"from": "any", "to": "Fall", "duration": 0,
                    "conditions": [ {"parameter": "Speed", "greater": 8} ]},
                   {"from": "Fall", "to": "Idle", "exitTime": 1.0} ]
})";

using ControllerFromJson = EngineTest;

TEST_F(ControllerFromJson, ReadsAMachineThatRunsAsWritten) {
  auto c = AnimatorController::FromJson(kPedestrian, "Pedestrian.json");
  ASSERT_TRUE(c);
  ASSERT_EQ(c->States().size(), 3u);
  EXPECT_EQ(c->DefaultState(), c->FindState("Walk"));
  EXPECT_FALSE(c->States()[2].loop);
  EXPECT_EQ(c->States()[1].rootVelocity, Vector3(0, 0, 1.4f));
  EXPECT_EQ(c->Parameters()[1].defaultValue, -1.0f);
  EXPECT_TRUE(c->Transitions()[2].hasExitTime);

  Animator& a = GameObject::Create("walker").AddComponent<Animator>();
  a.SetController(c);
  // "Walk" starts out false, and the instant transition to Idle holds while it is false, so it is
  // set before the first tick.
  a.SetBool("Walk", true);
  Frames(1);
  EXPECT_TRUE(a.CurrentState().IsName("Walk"));
  a.SetFloat("Speed", 9);
  Frames(1);
  EXPECT_TRUE(a.CurrentState().IsName("Fall"));
  a.SetFloat("Speed", 0);
  Seconds(0.9);  // the 0.8 s fall has played; the default 0.25 s blend has begun
  EXPECT_TRUE(a.CurrentState().IsName("Fall"));
  EXPECT_TRUE(a.NextState().IsName("Idle"));
  // The blend starts at about 0.8 s and lasts 0.25 s, so it is over by 1.05 s; this wait reaches
  // 1.15 s.
  Seconds(0.25);
  EXPECT_TRUE(a.CurrentState().IsName("Idle"));
}

// `says` need only be a part of the logged message, so a row can give the field alone.
struct BadFile {
  const char* name;
  const char* text;
  const char* says;
};

class RejectedController : public EngineTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(RejectedController, NamesTheFileAndTheField) {
  LogCapture log;
  EXPECT_EQ(AnimatorController::FromJson(GetParam().text, "Girl.json"), nullptr);
  EXPECT_EQ(log.CountErrors(), 1);
  EXPECT_TRUE(log.ContainsError("Girl.json"));
  EXPECT_TRUE(log.ContainsError(GetParam().says)) << log.Records().back().text;
}

// Indexes in the messages count from 0, so the second of two equal names is states[1]. A length of
// 0 is already refused: the bound itself is not allowed. The lambda makes `name` the test's
// suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Faults, RejectedController,
    ::testing::Values(
        BadFile{"NotJson", R"({"states": [)", "not valid JSON"},
        BadFile{"NoStates", R"({"parameters": []})", "states: must be an array of at least one state"},
        BadFile{"ZeroLength", R"({"states": [{"name": "Idle", "length": 0}]})", "states[0].length: must be a number above 0"},
        BadFile{"DuplicateState", R"({"states": [{"name": "Idle"}, {"name": "Idle"}]})", "states[1].name: 'Idle' appears twice"},
        BadFile{"UnknownDefault", R"({"states": [{"name": "Idle"}], "defaultState": "Run"})", "defaultState"},
        BadFile{"BadParameterType", R"({"parameters": [{"name": "Walk", "type": "int"}], "states": [{"name": "Idle"}]})",
                "parameters[0].type"},
        BadFile{"TransitionToNowhere",
                R"({"states": [{"name": "Idle"}], "transitions": [{"from": "Idle", "to": "Run", "exitTime": 1}]})",
                "transitions[0].to: must name a state"},
        BadFile{"ConditionOnUnknownParameter",
                R"({"states": [{"name": "A"}, {"name": "B"}],
                    "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Walk", "is": true}]}]})",
                "transitions[0].conditions[0].parameter"},
        BadFile{"BoolConditionWithoutIs",
                R"({"parameters": [{"name": "Walk", "type": "bool"}], "states": [{"name": "A"}, {"name": "B"}],
                    "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Walk", "greater": 1}]}]})",
                "conditions[0].is"},
        BadFile{"TransitionThatAlwaysFires",
                R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})",
                "transitions[0]: needs conditions or an exitTime"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
