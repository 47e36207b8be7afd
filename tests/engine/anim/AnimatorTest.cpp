/*
 * Drives an Animator state machine from code: the fixture builds four states and six transitions,
 * tests set parameters, and a scene update then evaluates them. Setting a parameter changes no
 * state by itself; the next frame takes at most one matching transition from the current state.
 * Play is the exception and switches at once. A separate test without the fixture covers setup
 * calls that must be refused.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Animator;
using engine::GameObject;
using engine::Scene;
using Kind = Animator::ConditionKind;

// Idle <-> Walk on the bool "IsMove", Walk -> Run above a speed, Run -> Walk below it, any
// state -> Jump on a trigger, Jump -> Idle when "Landed".
class AnimatorTest : public ::testing::Test {
 protected:
  // Idle is added first and so becomes the default state. States come before transitions because a
  // transition naming an unknown state is refused.
  AnimatorTest() {
    GameObject* object = scene.CreateGameObject("Staff");
    animator = object->AddComponent<Animator>();
    for (const char* s : {"Idle", "Walk", "Run", "Jump"}) EXPECT_TRUE(animator->AddState(s));
    EXPECT_TRUE(animator->AddTransition("Idle", "Walk", {Kind::BoolEquals, "IsMove", true}));
    EXPECT_TRUE(animator->AddTransition("Walk", "Idle", {Kind::BoolEquals, "IsMove", false}));
    // The `true` is the operand for bool conditions and merely fills its place here, so that the
    // threshold can follow. Entering Run takes a speed above 3 and leaving it one below 2, so a
    // speed between them keeps the current state.
    EXPECT_TRUE(animator->AddTransition("Walk", "Run", {Kind::FloatGreater, "Speed", true, 3.0f}));
    EXPECT_TRUE(animator->AddTransition("Run", "Walk", {Kind::FloatLess, "Speed", true, 2.0f}));
    // "*" stands for any source state. It is reserved for this use, and AddState refuses it as a
    // name.
    EXPECT_TRUE(animator->AddTransition("*", "Jump", {Kind::TriggerSet, "Jump"}));
    EXPECT_TRUE(animator->AddTransition("Jump", "Idle", {Kind::BoolEquals, "Landed", true}));
  }

  // One scene update of 0.1 s, the step that the state time checks count in.
  void Frame() { scene.Update(0.1f); }

  Scene scene{"anim"};
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, BoolTransitionsRunInUpdateOnePerFrame) {
  EXPECT_EQ(animator->currentStateName(), "Idle") << "the first state is the default";
  animator->SetBool("IsMove", true);
  animator->SetFloat("Speed", 5.0f);
  EXPECT_TRUE(animator->GetBool("IsMove"));
  EXPECT_EQ(animator->currentStateName(), "Idle") << "parameters are evaluated in Update";

  // Speed 5 already satisfies Walk -> Run, yet this frame ends in Walk; Run has to wait for the
  // next one.
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Walk") << "one transition per frame";
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Run");
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Run") << "no transition leaves Run while fast";
  // The frame that entered Run left its time at 0, and the one frame since then added 0.1 s.
  EXPECT_NEAR(animator->currentStateTime(), 0.1f, 1e-6f);

  animator->SetFloat("Speed", 2.5f);
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Run") << "2.5 lies between the two thresholds";
  animator->SetFloat("Speed", 1.0f);
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Walk");
  animator->SetBool("IsMove", false);
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Idle");
  // Walk, Run, Walk and Idle were entered in turn. Frames that stayed in Run count nothing.
  EXPECT_EQ(animator->stateChangeCount(), 4);
}

TEST_F(AnimatorTest, TriggerIsConsumedAndAnyStateDoesNotReenter) {
  animator->SetBool("IsMove", true);
  Frame();
  ASSERT_EQ(animator->currentStateName(), "Walk");
  animator->SetTrigger("Jump");
  EXPECT_TRUE(animator->IsTriggerSet("Jump"));
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Jump");
  EXPECT_FALSE(animator->IsTriggerSet("Jump")) << "the transition consumed the trigger";

  // The animator is in Jump and Landed is still false, so the any-state transition is the one
  // whose condition holds, and its target is the current state.
  const int changes = animator->stateChangeCount();
  animator->SetTrigger("Jump");
  Frame();
  EXPECT_EQ(animator->stateChangeCount(), changes) << "any-state never re-enters its target";
  EXPECT_TRUE(animator->IsTriggerSet("Jump")) << "an unused trigger stays set";
  // An unused trigger does not expire. Left set, it would outlast the landing and start another
  // jump from a later state.
  animator->ResetTrigger("Jump");
  animator->SetBool("Landed", true);
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndRefusesUnknownStates) {
  Frame();
  EXPECT_TRUE(animator->Play("Run"));
  EXPECT_EQ(animator->currentStateName(), "Run");
  EXPECT_TRUE(animator->IsInState("Run"));
  EXPECT_FLOAT_EQ(animator->currentStateTime(), 0.0f);
  EXPECT_FALSE(animator->Play("Fly"));
  EXPECT_EQ(animator->currentStateName(), "Run");
  // Transitions still apply from the state Play chose.
  animator->SetFloat("Speed", 0.0f);
  // Speed 0 is below 2, so Run gives way to Walk. IsMove is still false, but Walk -> Idle would
  // need one more frame.
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Walk");
}

TEST_F(AnimatorTest, DisabledAnimatorKeepsItsStateAndParameters) {
  animator->SetEnabled(false);
  // Parameters are stored even while disabled. The change takes effect in the first frame after
  // enabling, without being set again.
  animator->SetBool("IsMove", true);
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Idle");
  animator->SetEnabled(true);
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Walk");
}

TEST_F(AnimatorTest, ParameterTypesAreKept) {
  animator->SetFloat("IsMove", 1.0f);  // declared as a bool: ignored
  EXPECT_FALSE(animator->GetBool("IsMove"));
  EXPECT_FLOAT_EQ(animator->GetFloat("IsMove"), 0.0f);
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Idle");
  // The Walk -> Run condition in the constructor declared Speed as a float, so a trigger condition
  // on the same name is refused.
  EXPECT_FALSE(animator->AddTransition("Idle", "Run", {Kind::TriggerSet, "Speed"}))
      << "Speed is a float";

  // Names no transition reads are created on first use, so code may set what content lacks.
  EXPECT_FALSE(animator->HasParameter("walk"));
  animator->SetBool("walk", true);
  EXPECT_TRUE(animator->GetBool("walk"));
  // Reading a name that was never set or declared gives false.
  EXPECT_FALSE(animator->GetBool("sleep"));
}

TEST(AnimatorSetupTest, RefusesBadStatesAndTransitions) {
  Scene scene;
  auto* a = scene.CreateGameObject("A")->AddComponent<Animator>();
  EXPECT_EQ(a->currentStateName(), "") << "no states, no current state";
  a->Update(1.0f);  // harmless
  EXPECT_TRUE(a->AddState("Idle"));
  EXPECT_FALSE(a->AddState("Idle"));
  EXPECT_FALSE(a->AddState(""));
  EXPECT_FALSE(a->AddState("*"));
  EXPECT_TRUE(a->AddState("Sad"));
  EXPECT_FALSE(a->SetDefaultState("Happy"));
  EXPECT_TRUE(a->SetDefaultState("Sad"));
  // With no update run yet, choosing another default also moves the current state.
  EXPECT_EQ(a->currentStateName(), "Sad");
  // Refused in turn for an unknown target, an unknown source and an empty parameter name. The
  // first two name x, so the last check shows that validation comes before the parameter is
  // declared.
  EXPECT_FALSE(a->AddTransition("Idle", "Happy", {Kind::BoolEquals, "x", true}));
  EXPECT_FALSE(a->AddTransition("Happy", "Idle", {Kind::BoolEquals, "x", true}));
  EXPECT_FALSE(a->AddTransition("Idle", "Sad", {Kind::BoolEquals, "", true}));
  EXPECT_FALSE(a->HasParameter("x")) << "a refused transition declares nothing";
}

}  // namespace
