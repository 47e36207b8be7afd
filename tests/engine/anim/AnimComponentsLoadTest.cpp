/*
 * Parses small prefab JSON strings through a registry holding the anim components and checks both
 * outcomes. Valid JSON is instantiated into a scene and stepped with Update, so loaded values are
 * judged by how the component behaves as well as by its getters. Broken JSON runs through a
 * parameterized suite, where a table row gives the component along with the field path and message
 * text expected of the load error. Registration has to come before parsing, so the fixture's
 * constructor and the broken-field test each do it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "support/ComponentFieldCases.h"

namespace {

using engine::Animator;
using engine::ComponentRegistry;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Prefab;
using engine::PrefabLoadResult;
using engine::Scene;
using ::testing::HasSubstr;

// Wraps one component's JSON in a prefab with a single object named "Fx", so a test spells out
// just the component.
std::string OneObject(const std::string& component) {
  return testsupport::OneObjectPrefab("Fx", component);
}

class AnimLoadTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT, because the ASSERT macros return from the enclosing function and a
  // constructor cannot use them.
  AnimLoadTest() { EXPECT_TRUE(engine::RegisterAnimComponents(registry)); }

  // Keeps the parse result in `loaded`, replacing the one from an earlier call. A parse error is
  // reported here with its text and then gives null, so the absent prefab is not dereferenced.
  GameObject* Instantiate(const std::string& json) {
    loaded = Prefab::Parse(json, "anim.json", registry);
    EXPECT_TRUE(loaded.ok()) << loaded.error.ToString();
    return loaded.ok() ? scene.Instantiate(*loaded.prefab) : nullptr;
  }

  // Members are destroyed in reverse order: the scene and its objects go first, then the parsed
  // prefab, then the registry it was parsed with.
  ComponentRegistry registry;
  PrefabLoadResult loaded;
  Scene scene{"load"};
};

TEST_F(AnimLoadTest, RegistersEachTypeOnce) {
  EXPECT_NE(registry.Find("Animator"), nullptr);
  EXPECT_NE(registry.Find("ParticleSystem"), nullptr);
  // The fixture's constructor already registered both types, so this second call on the same
  // registry must report failure.
  EXPECT_FALSE(engine::RegisterAnimComponents(registry)) << "names are taken";
}

TEST_F(AnimLoadTest, AnimatorFromPrefab) {
  GameObject* o = Instantiate(OneObject(R"({"type": "Animator",
      "states": ["Idle", "Walk", "Sleep"], "default": "Walk",
      "transitions": [ {"from": "Walk", "to": "Idle", "when": "walk", "value": false},
                       {"from": "*", "to": "Sleep", "when": "sleep", "trigger": true},
                       {"from": "Idle", "to": "Walk", "when": "speed", "greater": 0.5} ]})"));
  ASSERT_NE(o, nullptr);
  auto* a = o->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->stateCount(), 3);
  EXPECT_EQ(a->currentStateName(), "Walk");
  EXPECT_TRUE(a->HasParameter("walk"));
  // Nothing has set walk, so it reads false and satisfies Walk -> Idle. Idle is then kept, since
  // one update takes one transition.
  scene.Update(0.1f);
  EXPECT_EQ(a->currentStateName(), "Idle") << "walk defaults to false";
  a->SetFloat("speed", 1.0f);
  scene.Update(0.1f);
  EXPECT_EQ(a->currentStateName(), "Walk");
  a->SetBool("walk", true);  // else Walk -> Idle, listed first, would win
  a->SetTrigger("sleep");
  scene.Update(0.1f);
  EXPECT_EQ(a->currentStateName(), "Sleep");
}

TEST_F(AnimLoadTest, ParticleSystemFromPrefab) {
  GameObject* o = Instantiate(OneObject(
      R"({"type": "ParticleSystem", "duration": 0.5, "loop": false, "playOnAwake": true})"));
  ASSERT_NE(o, nullptr);
  auto* p = o->GetComponent<ParticleSystem>();
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->duration(), 0.5f);
  EXPECT_FALSE(p->loop);
  EXPECT_TRUE(p->isPlaying()) << "playOnAwake starts it when the copy is enabled";
  // A single step of 0.6 s passes the 0.5 s duration, and with loop false the system stops instead
  // of starting another cycle.
  scene.Update(0.6f);
  EXPECT_FALSE(p->isPlaying());

  // With no fields given, the component keeps its own defaults: 5 s and looping.
  GameObject* defaults = Instantiate(OneObject(R"({"type": "ParticleSystem"})"));
  auto* d = defaults->GetComponent<ParticleSystem>();
  EXPECT_FLOAT_EQ(d->duration(), 5.0f);
  EXPECT_TRUE(d->loop);
}

using BrokenCase = testsupport::BrokenFieldCase;

// Rows hold a test name, the component JSON, the path of the broken field and part of the expected
// message. Paths count transitions from 0: in animator_mixed_parameter_types the first transition
// makes x a bool, so the error belongs to transitions[1], which compares x as a number. Giving no
// condition and giving two are both reported at `when`.
const BrokenCase kBroken[] = {
    {"animator_no_states", R"({"type": "Animator"})", "Animator.states", "missing field"},
    {"animator_states_type", R"({"type": "Animator", "states": "Idle"})", "Animator.states",
     "expected an array"},
    {"animator_empty_states", R"({"type": "Animator", "states": []})", "Animator.states",
     "at least one state"},
    {"animator_duplicate_state", R"({"type": "Animator", "states": ["A", "A"]})", "Animator.states",
     "duplicate"},
    {"animator_bad_default", R"({"type": "Animator", "states": ["A"], "default": "B"})",
     "Animator.default", "unknown state 'B'"},
    {"animator_unknown_to",
     R"({"type": "Animator", "states": ["A"], "transitions": [ {"from": "A", "to": "B", "when": "x", "value": true} ]})",
     "Animator.transitions[0].to", "unknown state 'B'"},
    {"animator_unknown_from",
     R"({"type": "Animator", "states": ["A"], "transitions": [ {"from": "C", "to": "A", "when": "x", "value": true} ]})",
     "Animator.transitions[0].from", "unknown state 'C'"},
    {"animator_no_condition",
     R"({"type": "Animator", "states": ["A"], "transitions": [ {"from": "A", "to": "A", "when": "x"} ]})",
     "Animator.transitions[0].when", "exactly one condition"},
    {"animator_two_conditions",
     R"({"type": "Animator", "states": ["A"], "transitions": [ {"from": "A", "to": "A", "when": "x", "value": true, "less": 1} ]})",
     "Animator.transitions[0].when", "exactly one condition"},
    {"animator_value_type",
     R"({"type": "Animator", "states": ["A"], "transitions": [ {"from": "A", "to": "A", "when": "x", "value": 1} ]})",
     "Animator.transitions[0].value", "expected a boolean"},
    {"animator_mixed_parameter_types",
     R"({"type": "Animator", "states": ["A", "B"], "transitions": [
         {"from": "A", "to": "B", "when": "x", "value": true}, {"from": "B", "to": "A", "when": "x", "less": 1} ]})",
     "Animator.transitions[1].when", "another type"},
    {"animator_unknown_key", R"({"type": "Animator", "states": ["A"], "speed": 2})",
     "Animator.speed", "unknown field"},
    {"particle_duration_type", R"({"type": "ParticleSystem", "duration": "long"})",
     "ParticleSystem.duration", "expected a number"},
    {"particle_duration_zero", R"({"type": "ParticleSystem", "duration": 0})",
     "ParticleSystem.duration", "positive"},
    {"particle_loop_type", R"({"type": "ParticleSystem", "loop": 1})", "ParticleSystem.loop",
     "expected a boolean"},
};

class AnimBrokenFieldTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(AnimBrokenFieldTest, FailsNamingTheField) {
  ComponentRegistry registry;
  // Without the registered types a load would fail for the wrong reason, so a failed registration
  // ends the case here.
  ASSERT_TRUE(engine::RegisterAnimComponents(registry));
  testsupport::ExpectFailsNamingTheField(registry, GetParam(), "Fx");
}

// Test names come from the row's name, so a new row needs a unique one made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Anim, AnimBrokenFieldTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
