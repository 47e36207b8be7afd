/*
 * Drives a procedure manager through two states and compares the trace they leave in a shared log
 * with the expected order of callbacks. First stores a scene name in the owner's data and changes
 * to Second after 0.2 s; Second reads the name when it is entered. One test follows the whole path
 * down to the manager's destruction, the other checks starts and changes that must be refused.
 */
#include "engine/framework/ProcedureManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::ProcedureBase;
using engine::ProcedureManager;
using engine::ProcedureOwner;

namespace {
// Lives outside the states because their last lines are written while the manager that owns them
// is being destroyed.
std::vector<std::string> g_log;

// First is defined before Second and needs only its name for ChangeState<Second>.
class Second;
class First : public ProcedureBase {
 public:
  void OnInit(ProcedureOwner&) override { g_log.push_back("First.Init"); }
  void OnEnter(ProcedureOwner& fsm) override {
    g_log.push_back("First.Enter");
    fsm.SetData<std::string>("NextSceneName", "Game");
  }
  void OnUpdate(ProcedureOwner& fsm, float elapse, float real) override {
    g_log.push_back("First.Update " + std::to_string(elapse) + " " + std::to_string(real));
    // The state time already includes the current update: two steps of 0.1 reach 0.2, so the
    // change comes in the second one and not in a third.
    if (fsm.CurrentStateTime() >= 0.2f) ChangeState<Second>(fsm);
  }
  void OnLeave(ProcedureOwner&, bool shutdown) override {
    g_log.push_back(std::string("First.Leave ") + (shutdown ? "shutdown" : "change"));
  }
  void OnDestroy(ProcedureOwner&) override { g_log.push_back("First.Destroy"); }
};

// Has no OnUpdate, so it adds no update lines to the trace.
class Second : public ProcedureBase {
 public:
  void OnInit(ProcedureOwner&) override { g_log.push_back("Second.Init"); }
  void OnEnter(ProcedureOwner& fsm) override {
    // A null pointer means the data was not there; the trace would then show "none" instead of
    // "Game".
    const std::string* scene = fsm.GetData<std::string>("NextSceneName");
    g_log.push_back("Second.Enter " + (scene ? *scene : std::string("none")));
  }
  void OnLeave(ProcedureOwner&, bool shutdown) override {
    g_log.push_back(std::string("Second.Leave ") + (shutdown ? "shutdown" : "change"));
  }
  void OnDestroy(ProcedureOwner&) override { g_log.push_back("Second.Destroy"); }
};

// The order here is the order expected for the Init and Destroy lines. The pointers can only be
// moved, which an initializer list does not allow, hence push_back.
std::vector<std::unique_ptr<ProcedureBase>> Procedures() {
  std::vector<std::unique_ptr<ProcedureBase>> v;
  v.push_back(std::make_unique<First>());
  v.push_back(std::make_unique<Second>());
  return v;
}
}  // namespace

TEST(ProcedureManager, RunsTheLifecycleInOrder) {
  g_log.clear();
  {
    ProcedureManager pm;
    pm.Initialize(Procedures());
    EXPECT_EQ(g_log, (std::vector<std::string>{"First.Init", "Second.Init"}));
    ASSERT_TRUE(pm.StartProcedure<First>());
    pm.Update(0.1f, 0.1f);
    pm.Update(0.1f, 0.1f);  // reaches 0.2 s: changes at once, inside this update
    EXPECT_NE(dynamic_cast<Second*>(pm.CurrentProcedure()), nullptr);
    // The clock restarts with the new state and does not carry over the 0.2 s.
    EXPECT_EQ(pm.CurrentProcedureTime(), 0.0f);
  }
  // std::to_string prints six decimals, so 0.1f appears as 0.100000. The inner scope has destroyed
  // the manager by now: the active state leaves with "shutdown" before either state is destroyed.
  const std::vector<std::string> expect = {
      "First.Init",           "Second.Init",         "First.Enter",
      "First.Update 0.100000 0.100000", "First.Update 0.100000 0.100000",
      "First.Leave change",   "Second.Enter Game",   "Second.Leave shutdown",
      "First.Destroy",        "Second.Destroy"};
  EXPECT_EQ(g_log, expect);
}

TEST(ProcedureManager, UnknownOrDoubleStartIsRefused) {
  ProcedureManager pm;
  EXPECT_FALSE(pm.StartProcedure<First>());  // not initialised
  std::vector<std::unique_ptr<ProcedureBase>> only;
  only.push_back(std::make_unique<First>());
  pm.Initialize(std::move(only));
  EXPECT_FALSE(pm.StartProcedure<Second>());
  EXPECT_TRUE(pm.StartProcedure<First>());
  EXPECT_FALSE(pm.StartProcedure<First>());
  // Second was not given to Initialize(), so the change is refused and First stays active.
  EXPECT_FALSE(pm.Owner()->ChangeState<Second>());
  EXPECT_NE(dynamic_cast<First*>(pm.CurrentProcedure()), nullptr);
}
